#include "analysis/design/DesignFile.h"

#include <string>

#include "analysis/design/CommentLines.h"
#include "analysis/design/DesignFull.h"
#include "analysis/design/DesignShort.h"
#include "support/Console.h"

namespace {

// Two slips that the readers cannot see, looked for in one pass over the
// file: a tab after the leading comment lines (fields are separated by
// single blanks, so a tab becomes part of a name or a number) and line ends
// made of a carriage return alone (not a line end here, so the lines run
// together into one).
void WarnOfTabsAndLoneCarriageReturns(TextReader f) {
  long tabLines = 0, firstTabLine = 0;
  bool loneCR = false;
  bool inComments = true;
  while (!f.Eof()) {
    const long line = f.Line();
    // A tab in a comment line does no harm.
    inComments = inComments && f.PeekChar() == '*';
    bool tab = false;
    while (!f.Eoln()) {
      const int c = f.ReadChar();
      if (c == '\t') tab = !inComments;
      if (c == '\r') loneCR = true;  // a CR that ends no line is read as a character
    }
    f.SkipLine();
    if (tab && tabLines++ == 0) firstTabLine = line;
  }
  if (tabLines > 0)
    Con().WriteLn("WARNING: the design file " + f.Name() + " has a tab in line " + std::to_string(firstTabLine) +
                  (tabLines > 1 ? " and in " + std::to_string(tabLines - 1) + " more line(s)" : std::string()) +
                  "; its fields are separated by single blanks, so a tab is read as part of a name or number.");
  if (loneCR)
    Con().WriteLn("WARNING: the lines of the design file " + f.Name() +
                  " end in a carriage return alone, which ends no line here: its lines run together.");
}

}  // namespace

void ReadDesign(const std::function<TextReader()>& open, DesignModel& m, CommentStore& store) {
  WarnOfTabsAndLoneCarriageReturns(open());
  TextReader f = open();
  int mark = ReadCommentLines(f, store, CommentWarning::kDesignFile);
  if (mark == 'D' || mark == 'd') {
    long long factors = CountDataFactors(f);
    // The second scan of the same comment lines warns no more.
    f = open();
    ReadCommentLines(f, store, CommentWarning::kNone);
    ReadDesignFull(f, m, factors);
  } else {
    ReadDesignShort(f, m);
  }
}
