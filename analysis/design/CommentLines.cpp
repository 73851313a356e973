/*
 * Collects the leading "*" lines of a file into a CommentStore and writes them back out. Every
 * line enters the store through AddCommentLine, so lines read from a file and lines added later
 * share the 200-line cap and the 120-character cut.
 */
#include "analysis/design/CommentLines.h"

#include "support/Console.h"

void AddCommentLine(CommentStore& store, std::string line) {
  if (store.NCommentLines >= kMaxCommentLines) return;
  if (line.size() > static_cast<size_t>(kMaxCommentLength)) line.resize(kMaxCommentLength);
  // The pre-increment fills slot 1 first and leaves slot 0 unused, so with 199 lines stored the
  // new line lands in slot 200.
  store.CommentLines[static_cast<size_t>(++store.NCommentLines)] = std::move(line);
}

int ReadCommentLines(TextReader& f, CommentStore& store, CommentWarning warn) {
  store.NCommentLines = 0;
  bool passedOver = false;
  for (;;) {
    int c = f.ReadChar();
    if (c != '*') {
      if (passedOver && warn == CommentWarning::kDesignFile)
        Con().WriteLn("WARNING: the design file " + f.Name() +
                      " has more than 200 comment lines; only the first 200 are kept.");
      if (passedOver && warn == CommentWarning::kDataFile)
        Con().WriteLn("WARNING: the data file " + f.Name() +
                      " has more than 200 comment lines; the data file's comment lines are not kept in the "
                      "results files.");
      return c;
    }
    std::string text = f.ReadLine();  // at most 255 characters, then the next line
    // Once the store is full, the remaining comment lines are still read and dropped, so the
    // character returned always belongs to the first line that is not a comment.
    if (store.NCommentLines >= kMaxCommentLines) {
      passedOver = true;
      continue;
    }
    // "*" and the text make at most 120 characters.
    if (text.size() >= static_cast<size_t>(kMaxCommentLength)) text.resize(kMaxCommentLength - 1);
    AddCommentLine(store, "*" + text);
  }
}

void WriteCommentLines(TextWriter& w, const CommentStore& store, char endChar) {
  for (int i = 1; i <= store.NCommentLines; ++i) w.Line(store.CommentLines[static_cast<size_t>(i)]);
  if (endChar != '\0') w.Char(endChar);
}
