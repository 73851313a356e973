/*
 * Builds the complete HTML report as one string. It has a head with the inline style, a paragraph
 * on the design and the significance marks, and then, for each DV, a table of that DV's ANOVA rows
 * followed by the figures whose dv matches it. Every piece of text from the data goes through
 * Escaped. Degrees of freedom and sums of squares are written with five significant digits by Sig,
 * and F, p, epsilon and the effect sizes with three decimals by Fixed; a NaN leaves the cell
 * empty.
 */
#include "workflow/HtmlReport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "workflow/EffectSizes.h"

namespace {

std::string Fixed(double v, int decimals) {
  if (std::isnan(v)) return "";
  char b[48];
  // For example Fixed(0.04567, 3) gives "0.046".
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string Sig(double v) {
  if (std::isnan(v)) return "";
  char b[48];
  // %.5g switches to exponent form for large or small values: 1234567 gives "1.2346e+06".
  std::snprintf(b, sizeof b, "%.5g", v);
  return b;
}

const char* const kStyle = R"(body{font-family:Helvetica,Arial,sans-serif;margin:2em;color:#222;max-width:80em}
h1{font-size:1.6em}h2{font-size:1.3em;margin-top:2em;border-bottom:1px solid #ccc}
table{border-collapse:collapse;margin:1em 0}th,td{padding:.25em .7em;text-align:right;border-bottom:1px solid #e4e4e4}
th{background:#f3f3f3}td:first-child,th:first-child{text-align:left}
figure{display:inline-block;margin:1em 1em 1em 0}.note{color:#555;font-size:.9em})";

}  // namespace

std::string SignificanceMark(double p) {
  // The low thresholds are tested first and all bounds are inclusive, so p = 0.05 gives "**". A
  // NaN fails every test and gets no mark.
  if (p <= 0.01) return "***";
  if (p <= 0.05) return "**";
  if (p <= 0.10) return "*";
  if (p >= 0.99) return "???";
  if (p >= 0.95) return "??";
  if (p >= 0.90) return "?";
  return "";
}

std::string HtmlReport(const FbkResults& r, const std::vector<Figure>& figures) {
  // Only the file name without its folder or extension is shown, so "/data/run1.FBK" gives "run1".
  const std::string name = std::filesystem::path(r.path).stem().string();
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                  Escaped("Results of " + name) + "</title>\n<style>\n" + kStyle + "\n</style>\n</head>\n<body>\n";
  h += "<h1>" + Escaped("Results of " + name) + "</h1>\n<p>";
  if (!r.source.empty())
    h += "Data: " + Escaped(r.source) + (r.date.empty() ? "" : ", imported " + Escaped(r.date)) + ". ";
  std::string between, within;
  for (int f : SourceFactors(r, r.nSources)) {
    const FbkFactor& fac = r.factors[static_cast<size_t>(f)];
    std::string t = Escaped(fac.column) + " (" + std::to_string(fac.levels) + ")";
    (fac.within ? within : between) += (fac.within ? within : between).empty() ? t : ", " + t;
  }
  h += "Between factors: " + (between.empty() ? std::string("none") : between) +
       ". Within factors: " + (within.empty() ? std::string("none") : within) + ". " + std::to_string(r.n) +
       " subjects per group.";
  if (!r.aggregate.empty()) h += " Trials combined by their " + Escaped(r.aggregate) + ".";
  h += "</p>\n<p class=\"note\">Marks: *** p &le; 0.01, ** p &le; 0.05, * p &le; 0.10; ? p &ge; 0.90, ?? p &ge; 0.95, "
       "??? p &ge; 0.99. &eta;<sup>2</sup><sub>p</sub>: partial eta squared; &eta;<sup>2</sup><sub>G</sub>: "
       "generalized eta squared (all factors manipulated). Error bars: one standard error from the effect's error "
       "term.</p>\n";
  // The rows are computed once for all DVs and then filtered by dv inside the loop.
  const std::vector<AnovaRow> rows = AnovaRows(r);
  for (long d = 0; d < r.nDV; ++d) {
    h += "<h2>" + Escaped(r.dvColumns[static_cast<size_t>(d)]) +
         "</h2>\n<table>\n<tr><th>Source</th><th>df</th>"
         "<th>SS</th><th>MS</th><th>df error</th><th>MS error</th><th>F</th><th>p</th><th>G-G &epsilon;</th>"
         "<th>G-G p</th><th>&eta;<sup>2</sup><sub>p</sub></th><th>&eta;<sup>2</sup><sub>G</sub></th><th></th></tr>\n";
    for (const AnovaRow& a : rows) {
      if (a.dv != d) continue;
      h += "<tr><td>" + Escaped(a.label) + "</td><td>" + Sig(a.df) + "</td><td>" + Sig(a.ss) + "</td><td>" + Sig(a.ms) +
           "</td><td>" + Sig(a.dfe) + "</td><td>" + Sig(a.mse) + "</td><td>" + Fixed(a.f, 3) + "</td><td>" +
           Fixed(a.p, 3) + "</td><td>" + Fixed(a.epsilon, 3) + "</td><td>" + Fixed(a.ggp, 3) + "</td><td>" +
           Fixed(a.partialEta2, 3) + "</td><td>" + Fixed(a.generalizedEta2, 3) + "</td><td>" + SignificanceMark(a.p) +
           "</td></tr>\n";
    }
    h += "</table>\n";
    for (const Figure& f : figures) {
      if (f.dv != d) continue;
      std::string svg = f.svg;
      // The XML declaration line that FigureSvg writes is removed, since it may not stand inside
      // an HTML body.
      if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);
      h += "<figure>\n" + svg + "</figure>\n";
    }
  }
  h += "</body>\n</html>\n";
  return h;
}
