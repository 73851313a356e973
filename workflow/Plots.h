// Pictures of the means: for each DV, one SVG figure per source with one to
// three factors. The source's first factor in the design file's order runs
// along the x axis, a second one gives separate lines with a legend, a third
// separate panels. Error bars are one standard error from the source's error
// term (see EffectSizes.h); the title holds the source's F, df and P (the
// Greenhouse-Geisser P where the correction applies). Lines differ in colour
// (a palette that colour-blind readers tell apart), in dash pattern and in
// marker shape, so that they stay distinct in greyscale.
#pragma once

#include <string>
#include <vector>

#include "workflow/FbkReader.h"

struct Figure {
  long dv = 0;       // from 0
  long source = 0;   // source number
  std::string name;  // a file name: DV_SOURCE.svg
  std::string svg;   // the whole SVG document
};

// The figures of the DVs named in `dvs` (all DVs when it is empty). A name
// that is no DV of the results is a data error listing the DVs.
std::vector<Figure> MakeFigures(const FbkResults& r, const std::vector<std::string>& dvs);

// Text made safe for XML and HTML.
std::string Escaped(const std::string& s);

// "0.032", "< 0.001": how a P value is shown.
std::string PText(double p);
