#include "analysis/design/DesignFile.h"

#include "analysis/design/CommentLines.h"
#include "analysis/design/DesignFull.h"
#include "analysis/design/DesignShort.h"

void ReadDesign(const std::function<TextReader()>& open, DesignModel& m, CommentStore& store) {
  TextReader f = open();
  int mark = ReadCommentLines(f, store);
  if (mark == 'D' || mark == 'd') {
    long long factors = CountDataFactors(f);
    // The second scan of the same comment lines warns no more.
    f = open();
    ReadCommentLines(f, store, /*warn=*/false);
    ReadDesignFull(f, m, factors);
  } else {
    ReadDesignShort(f, m);
  }
}
