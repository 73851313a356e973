// The one text reader of both programs: characters, lines and free-format
// numbers, read through a buffer of fixed size (the data file of a large study
// is read once and never held whole).
//
// Conventions of the programs' text files:
// - a line ends at LF or CR LF; a last line without a line end is a line;
// - a byte of code 26 ends the file; a UTF-8 byte-order mark at the start is
//   skipped;
// - reading a character at a line end yields kLineEnd without passing it; at
//   the end of the file it yields kEofChar (26);
// - before a number, blanks, tabs and line ends are skipped; the number is
//   the run of characters up to the next blank, tab, line end or end of
//   file, which stays unread;
// - text is bytes: no encoding is assumed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TextReader {
 public:
  static constexpr int kLineEnd = '\r';
  static constexpr int kEofChar = 26;
  // A line keeps at most this many characters; the rest is passed over.
  static constexpr size_t kMaxLine = 255;
  // A run of characters longer than this is no number, wherever it stands
  // in the file; a word keeps at most this many.
  static constexpr size_t kMaxToken = 4096;

  // Opens `path` (the name as the system sees it); messages use `shownName`.
  // A file that cannot be opened or read stops the run with its run-time
  // error (2, 3, 5 or 100).
  static TextReader Open(const std::string& path, std::string shownName);
  // A reader over text in memory (tests, and readers of embedded text).
  static TextReader FromString(std::string text, std::string shownName);

  TextReader() = default;

  const std::string& Name() const { return name_; }
  // 1-based number of the line the reader is on.
  long Line() const { return line_; }

  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  bool Eof() { return pos_ >= len_ && AtEnd(); }
  // True at a line end or at the end of the file.
  bool Eoln() { return AtEnd() || AtLineEnd(); }

  // One character: kLineEnd at a line end (not passed), kEofChar at the end.
  int ReadChar();
  // The rest of the current line (at most kMaxLine characters kept), then
  // moves to the start of the next line.
  std::string ReadLine();
  // Moves to the start of the next line.
  void SkipLine();
  // The character that ReadChar would return, without reading it.
  int PeekChar();

  // Skips blanks, tabs and line ends; true when nothing else is left.
  bool SeekEof();
  // Skips blanks and tabs; true at a line end or the end of the file.
  bool SeekEoln();

  // A 16-bit integer in free format: [sign] digits, or "$" and hexadecimal
  // digits, within -32768..32767. At the end of the file it reads 0 and
  // MissingNumber() turns true. Anything else, a token longer than
  // kMaxToken included, stops the run with run-time error 106 naming the
  // file, the line and the text found.
  int ReadInt();
  // A 32-bit integer, otherwise as ReadInt.
  long ReadLong();
  // A real: [sign] digits [. digits] or [sign] . digits, with an optional
  // exponent E or e [sign] digits. A magnitude above the stored real's range
  // is invalid; one below it reads as 0. At the end of the file: 0, and
  // MissingNumber() turns true. Otherwise (a token longer than kMaxToken
  // too) run-time error 106.
  long double ReadReal();
  // True when the last ReadInt/ReadLong/ReadReal found the end of the file.
  bool MissingNumber() const { return missing_; }

  // The next free-format word (up to a blank, tab or line end), without
  // converting it, cut to kMaxToken characters; empty at the end of the file.
  std::string_view ReadWord();

  // Stops with run-time error 106 for `text` at the current line.
  [[noreturn]] void InvalidNumber(std::string_view text) const;

 private:
  // Makes at least `n` bytes available at pos_ unless the file ends first.
  void Fill(size_t n);
  bool Avail(size_t n) {
    if (len_ - pos_ < n) Fill(n);
    return len_ - pos_ >= n;
  }
  // At a line end (LF, CR LF, or a CR that is the last byte of the file).
  bool AtLineEnd();
  bool AtEnd();
  void PassLineEnd();
  std::string_view NextToken();

  int fd_ = -1;
  std::string buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool fileDone_ = true;  // nothing more to read from fd_
  bool hitEofChar_ = false;
  long line_ = 1;
  bool missing_ = false;
  std::string name_;
  std::string token_;
};

// Each parses a whole token as a number of the reader's syntax and returns
// false, leaving `value` as it was, when the token is not one.
//
// A decimal integer with an optional sign, or "$" and hexadecimal digits,
// within -32768..32767.
bool ParseInt16(std::string_view text, int& value);
// The same within -2147483648..2147483647.
bool ParseLong(std::string_view text, long& value);
// [sign] (digits [. digits] | . digits) [(E|e) [sign] digits], rounded as
// strtold rounds it; a magnitude below the stored range reads as zero, one
// that would round to 2^127 or more in the stored format is no number.
bool ParseReal(std::string_view text, long double& value);
