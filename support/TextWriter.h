// The one text writer of both programs' output files: lines end with CR LF,
// numbers are written in the field kinds of Fields.h, and every write, flush
// and close is checked (a failure stops the run with run-time error 101, or
// the open error of the path).
//
// A file is written under a temporary name in its own folder and renamed
// into place when it is complete, so a run that fails while writing leaves
// any earlier file of that name as it was and no partial file under the real
// name. The temporary name is ".quorv-" + ten random characters + ".tmp",
// created only where nothing stands (a link planted there is never
// followed) and removed when the run fails or is stopped by a signal. The
// new file keeps the permissions and group of the file it replaces.
//
// Publishing (the renames into place) is serialised between runs by a lock
// on ".quorv-publish.lock" in the results' folder, held only around the
// renames and removed afterwards. Before the first rename every target is
// checked; an earlier file keeps a second name until all the renames have
// succeeded, and a failed rename puts every earlier file back. So a failed
// run leaves the earlier files exactly as they were, and of runs publishing
// the same files at once, one run's files are left, all of them.
#pragma once

#include <string>
#include <string_view>

#include "support/Fields.h"

// The prefix and suffix of every temporary name (tests look for them).
inline constexpr char kTempPrefix[] = ".quorv-";
inline constexpr char kTempSuffix[] = ".tmp";
// The publishing lock's file in each folder that receives results.
inline constexpr char kPublishLockName[] = ".quorv-publish.lock";

// Checks, before any work, that the results file `path` can be written and
// can replace what stands there: a symbolic link stops the run with exit
// code 1 ("<program>: output file <name> is a symbolic link; results are not
// written through links."); a folder there with run-time error 5 ("<name>:
// access denied: a folder, not a file"); a missing folder with 3, a folder
// that cannot be written (a file in it is created and removed again to know)
// or an earlier file that this user may not replace with 5, as a late
// failure would.
void CheckOutputFile(const std::string& path, const std::string& shownName);

// While an object of this class lives, TextWriter::Close() completes each
// file under its temporary name and holds it back; Publish() then puts them
// all into place together. Files not published when the object goes (the
// run stopped while writing a later file) are removed, so a run replaces
// either all of its results files or none of them. At most one lives at a
// time.
class PublishTogether {
 public:
  PublishTogether();
  ~PublishTogether();
  PublishTogether(const PublishTogether&) = delete;
  PublishTogether& operator=(const PublishTogether&) = delete;
  // Puts every completed file into place, under the publishing lock of its
  // folder. A lock still held by another run after 10 seconds stops the run
  // with run-time error 5 ("<name>: the results in its folder are being
  // replaced by another run (.quorv-publish.lock held for 10 seconds);
  // nothing replaced"); a target that cannot be replaced stops it as
  // CheckOutputFile does, and a rename that fails with the open error of its
  // name; in every case all earlier files are left as they were.
  void Publish();
};

class TextWriter {
 public:
  // Creates `path` under a temporary name (replacing an existing file when
  // closed); messages use `shownName`. A symbolic link at `path` or a folder
  // stops the run as in CheckOutputFile; a folder where eight random
  // temporary names are all taken stops it with run-time error 5 ("<name>:
  // no free temporary name in its folder").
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
