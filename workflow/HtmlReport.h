// The report a researcher opens first: one self-contained HTML file (no
// network, no scripts) with the design, per DV the ANOVA table with both
// effect sizes and the significance marks, and the figures inline.
#pragma once

#include <string>
#include <vector>

#include "workflow/FbkReader.h"
#include "workflow/Plots.h"

std::string HtmlReport(const FbkResults& r, const std::vector<Figure>& figures);

// The significance mark of a P value, as in QuorvB's results file: "***" for
// P <= 0.01, "**" <= 0.05, "*" <= 0.10, "???" >= 0.99, "??" >= 0.95, "?" >=
// 0.90, else nothing.
std::string SignificanceMark(double p);
