// The one text writer of both programs' output files: lines end with CR LF,
// numbers are written in the field kinds of Fields.h, and every write, flush
// and close is checked (a failure stops the run with run-time error 101, or
// the open error of the path).
//
// A file is written under a temporary name in its own folder and renamed
// into place by Close(), so a run that fails while writing leaves any earlier
// file of that name as it was and no partial file under the real name. A
// writer destroyed without Close() removes its temporary file.
#pragma once

#include <string>
#include <string_view>

#include "support/Fields.h"

// While an object of this class lives, TextWriter::Close() completes each
// file under its temporary name and holds it back; Publish() then renames
// them all into place. Files not published when the object goes (the run
// stopped while writing a later file) are removed, so a run replaces either
// all of its results files or none of them. At most one lives at a time.
class PublishTogether {
 public:
  PublishTogether();
  ~PublishTogether();
  PublishTogether(const PublishTogether&) = delete;
  PublishTogether& operator=(const PublishTogether&) = delete;
  // Renames every completed file into place, in the order of their Close();
  // a rename that fails stops the run with the open error of its name.
  void Publish();
};

class TextWriter {
 public:
  // Creates `path` (replacing an existing file when closed); messages use
  // `shownName`.
  static TextWriter Create(const std::string& path, std::string shownName);
  // A writer into memory (tests): Close() does nothing, Contents() holds all.
  static TextWriter InMemory();

  TextWriter() = default;
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  void Text(std::string_view text) { Append(text); }
  void Text(std::string_view text, int width) { AppendText(buf_, text, width); MaybeFlush(); }
  void Char(char c, int width = 1) { AppendChar(buf_, c, width); MaybeFlush(); }
  void Int(long long value, int width) { AppendInt(buf_, value, width); MaybeFlush(); }
  void Fixed(long double value, int width, int decimals) {
    AppendFixed(buf_, value, width, decimals);
    MaybeFlush();
  }
  // `count` fixed fields, each after `lead` blanks (see AppendFixedSeries).
  void FixedSeries(const double* values, size_t count, int lead, int width, int decimals) {
    AppendFixedSeries(buf_, values, count, lead, width, decimals);
    MaybeFlush();
  }
  void Float(long double value) { AppendFloat(buf_, value); MaybeFlush(); }
  // Ends the line: CR LF.
  void Ln() { Append("\r\n"); }
  void Line(std::string_view text) {
    Append(text);
    Append("\r\n");
  }

  // Writes everything out, closes the file and renames it into place (or
  // leaves the renaming to a living PublishTogether).
  void Close();
  // Everything written so far (in-memory writers only).
  const std::string& Contents() const { return buf_; }
  const std::string& Name() const { return name_; }

 private:
  void Append(std::string_view text) {
    buf_.append(text);
    MaybeFlush();
  }
  void MaybeFlush() {
    if (fd_ >= 0 && buf_.size() >= kFlushAt) FlushBuffer();
  }
  void FlushBuffer();
  void Discard();

  static constexpr size_t kFlushAt = 1 << 16;
  int fd_ = -1;
  bool memory_ = false;
  std::string buf_;
  std::string path_;
  std::string tmpPath_;
  std::string name_;
};
