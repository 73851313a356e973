// Reading the design file of a run: its comment lines, then the full or the
// short form according to the first character after them.
#pragma once

#include <functional>

#include "analysis/design/DesignModel.h"
#include "support/TextReader.h"

// `open` opens the design file afresh at its start (it is called twice for
// the full form, which counts its factors in a first pass). Scans the
// comment lines into the store; "D" or "d" after them selects the full form,
// anything else (also an empty file) the short form. Fills the model, whose
// header counts must be set. Stops the run as the two readers do.
void ReadDesign(const std::function<TextReader()>& open, DesignModel& m, CommentStore& store);
