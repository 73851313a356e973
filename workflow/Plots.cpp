/*
 * Draws the means as SVG line charts, one for each ANOVA row of at most three factors. The first
 * factor goes on the x axis, the second gives one line per level with its own colour, dash and
 * marker plus a legend, and the third gives separate panels, up to four in a row. MakeFigures
 * checks the requested DV names, picks the rows, collects the means of the same DV and source, and
 * gives each figure a file name. FigureSvg does the layout, with a y axis from NiceAxis that
 * covers every mean ± one SE. Escaped and PText are also used by the HTML report.
 */
#include "workflow/Plots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "workflow/EffectSizes.h"
#include "workflow/WorkflowError.h"

namespace {

// The palette of Okabe and Ito, in an order whose neighbours also differ in
// lightness; dash patterns and markers vary with it.
const char* const kColours[] = {"#000000", "#E69F00", "#0072B2", "#009E73", "#D55E00", "#CC79A7", "#56B4E9", "#F0E442"};
// An empty pattern means a solid line; callers test its first character to decide whether to write
// stroke-dasharray.
const char* const kDashes[] = {"", "7 4", "2 3", "9 3 2 3", "4 2", "1 4", "12 4", "6 2 2 2 2 2"};
constexpr int kStyles = 8;
// Marker fills the even kinds and leaves the odd kinds hollow, so shape and fill both change from
// one line to the next.
constexpr int kMarkers = 6;         // circle, square, triangle, diamond, triangle down, cross
constexpr size_t kLabelChars = 26;  // level labels on the x axis are cut to this length

// Coordinates are written with one decimal, which is finer than a pixel.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

std::string Fmt(double v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*g", digits, v);
  return b;
}

// A label cut to about `max` characters in the middle, where labels of one
// factor differ least often ("condition n…2 long"); UTF-8 characters are
// kept whole.
std::string Short(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  auto Lead = [&](size_t i) {  // back to the start of the character at i
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
  };
  // For max 26 and a 40-byte ASCII label, head is 12 and tail is 27, so 12 characters, the
  // ellipsis and 13 characters make 26. Lead moves back over UTF-8 continuation bytes, so a
  // multi-byte character is never split.
  const size_t head = Lead((max - 1) / 2), tail = Lead(s.size() - max / 2);
  return s.substr(0, head) + "\u2026" + s.substr(tail);
}

std::string Marker(int kind, double x, double y, const char* colour) {
  const std::string fill = kind % 2 == 0 ? colour : "white";
  const std::string style = " fill=\"" + fill + "\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>\n";
  const double s = 4.5;
  switch (kind % kMarkers) {
    case 0:
      return "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(s) + "\"" + style;
    case 1:
      return "<rect x=\"" + Num(x - s) + "\" y=\"" + Num(y - s) + "\" width=\"" + Num(2 * s) + "\" height=\"" +
             Num(2 * s) + "\"" + style;
    case 2:
      return "<polygon points=\"" + Num(x) + "," + Num(y - s - 1) + " " + Num(x - s - 1) + "," + Num(y + s) + " " +
             Num(x + s + 1) + "," + Num(y + s) + "\"" + style;
    case 3:
      return "<polygon points=\"" + Num(x) + "," + Num(y - s - 1) + " " + Num(x + s + 1) + "," + Num(y) + " " + Num(x) +
             "," + Num(y + s + 1) + " " + Num(x - s - 1) + "," + Num(y) + "\"" + style;
    case 4:
      return "<polygon points=\"" + Num(x) + "," + Num(y + s + 1) + " " + Num(x - s - 1) + "," + Num(y - s) + " " +
             Num(x + s + 1) + "," + Num(y - s) + "\"" + style;
    default:
      return "<path d=\"M" + Num(x - s) + "," + Num(y - s) + "L" + Num(x + s) + "," + Num(y + s) + "M" + Num(x - s) +
             "," + Num(y + s) + "L" + Num(x + s) + "," + Num(y - s) + "\" stroke=\"" + colour +
             "\" stroke-width=\"2\" fill=\"none\"/>\n";
  }
}

// Ticks at 1, 2 or 5 times a power of ten, about five over the range.
struct Axis {
  double lo, hi, step;
};
Axis NiceAxis(double lo, double hi) {
  if (!(hi > lo)) {
    // An empty or reversed range is padded by 10% of |lo|, or by 1 when lo is 0, so the step below
    // is never zero.
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  // Example: lo 3.2 and hi 8.9 give raw 1.14, p 1, and step 2 as the first of 1, 2, 5, 10 times p
  // that is at least raw, so the axis runs from 2 to 10.
  const double raw = (hi - lo) / 5;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  double step = p;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) {
      step = m * p;
      break;
    }
  return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

struct Series {
  std::vector<double> mean, se;
};

std::string FigureSvg(const FbkResults& r, const AnovaRow& a, const std::vector<const MeanRow*>& means) {
  const std::vector<int>& fac = a.factors;
  const FbkFactor& fx = r.factors[static_cast<size_t>(fac[0])];
  const FbkFactor* fl = fac.size() > 1 ? &r.factors[static_cast<size_t>(fac[1])] : nullptr;
  const FbkFactor* fp = fac.size() > 2 ? &r.factors[static_cast<size_t>(fac[2])] : nullptr;
  const int nx = fx.levels, nl = fl ? fl->levels : 1, np = fp ? fp->levels : 1;
  // means are in order with the last factor fastest: index = (x * nl + l) * np + p
  double lo = INFINITY, hi = -INFINITY;
  for (const MeanRow* m : means) {
    // A NaN SE counts as zero for the range, so the axis still covers that mean.
    const double se = std::isnan(m->se) ? 0 : m->se;
    lo = std::min(lo, m->mean - se);
    hi = std::max(hi, m->mean + se);
  }
  const Axis y = NiceAxis(lo, hi);

  size_t longest = 0;
  for (const auto& l : fx.labels) longest = std::max(longest, std::min<size_t>(l.size(), kLabelChars));
  // The spacing gives 7 px per character plus 12, kept within 48 to 90 px. Longest 10 gives 82 and
  // horizontal labels (65 ≤ 76); longest 14 gives 90 and rotated labels (91 > 84).
  const double spacing = std::max(48.0, std::min(90.0, 7.0 * static_cast<double>(longest) + 12));
  const bool rotate = 6.5 * static_cast<double>(longest) > spacing - 6;
  const double plotW = spacing * nx, plotH = 240;
  // Rotated labels reach left of their tick by about cos 40 degrees of
  // their length: the first one must stay inside the figure.
  const double left = std::max(78.0, rotate ? 0.77 * 6.5 * static_cast<double>(longest) - spacing / 2 + 12 : 0.0),
               top = 58, bottom = rotate ? 40 + 6.0 * static_cast<double>(longest) : 58;
  // The legend is as wide as the longest of the second factor's name and labels, counted up to 18
  // characters, plus room for the line sample.
  const double legendW = fl ? 40 +
                                  7.0 * static_cast<double>(std::min<size_t>(18,
                                                                             [&] {
                                                                               size_t m = fl->name.size();
                                                                               for (const auto& l : fl->labels)
                                                                                 m = std::max(m, l.size());
                                                                               return m;
                                                                             }())) +
                                  30
                            : 0;
  // Example: np 6 gives perRow 4 and 2 rows of panels.
  const int perRow = np > 4 ? 4 : np;
  const int rows = (np + perRow - 1) / perRow;
  const double panelW = left + plotW + 24, panelH = top + plotH + bottom + (fp ? 18 : 0);
  // A figure is never narrower than 360 px, even with a single narrow panel and no legend.
  const double width = std::max(360.0, panelW * perRow + legendW + 10), height = panelH * rows + 10;

  const std::string dvName = r.dvColumns[static_cast<size_t>(a.dv)];
  std::string title = dvName + ": " + a.label + "   F(" + Fmt(a.df, 6) + ", " + Fmt(a.dfe, 6) + ") = " + Fmt(a.f, 4) +
                      ", p " + PText(a.p);
  // The G-G p is added only when the row has one.
  if (!std::isnan(a.ggp)) title += ", G-G p " + PText(a.ggp);

  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
       "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"Helvetica, Arial, sans-serif\">\n";
  s += "<title>" + Escaped(title) + "</title>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s += "<text x=\"10\" y=\"22\" font-size=\"15\" font-weight=\"bold\">" + Escaped(title) + "</text>\n";

  for (int p = 0; p < np; ++p) {
    // Panels fill each row from the left. With a third factor, every panel moves 18 px down to
    // make room for its title.
    const double ox = (p % perRow) * panelW, oy = (p / perRow) * panelH + (fp ? 18 : 0);
    const double x0 = ox + left, y0 = oy + top, x1 = x0 + plotW, y1 = y0 + plotH;
    // Maps y.lo to the bottom edge y1 and y.hi to the top edge y0.
    auto Y = [&](double v) { return y1 - (v - y.lo) / (y.hi - y.lo) * plotH; };
    auto X = [&](int i) { return x0 + spacing * (i + 0.5); };
    if (fp)
      s += "<text x=\"" + Num((x0 + x1) / 2) + "\" y=\"" + Num(oy + top - 14) +
           "\" font-size=\"13\" text-anchor=\"middle\" font-weight=\"bold\">" +
           Escaped(fp->column + " = " + fp->labels[static_cast<size_t>(p)]) + "</text>\n";
    // Axes, grid and ticks.
    s += "<g stroke=\"#888\" stroke-width=\"1\">\n";
    // Rounding the tick count keeps the last grid line from being dropped when (hi - lo) / step
    // comes out as 4.9999.
    const int ticks = static_cast<int>(std::lround((y.hi - y.lo) / y.step));
    for (int t = 0; t <= ticks; ++t) {
      const double v = y.lo + t * y.step, yy = Y(v);
      s += "<line x1=\"" + Num(x0) + "\" y1=\"" + Num(yy) + "\" x2=\"" + Num(x1) + "\" y2=\"" + Num(yy) +
           "\" stroke=\"#e4e4e4\"/>\n";
    }
    s += "<line x1=\"" + Num(x0) + "\" y1=\"" + Num(y0) + "\" x2=\"" + Num(x0) + "\" y2=\"" + Num(y1) + "\"/>\n";
    s += "<line x1=\"" + Num(x0) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x1) + "\" y2=\"" + Num(y1) + "\"/>\n";
    s += "</g>\n<g font-size=\"12\" fill=\"#222\">\n";
    for (int t = 0; t <= ticks; ++t) {
      const double v = y.lo + t * y.step;
      s += "<text x=\"" + Num(x0 - 6) + "\" y=\"" + Num(Y(v) + 4) + "\" text-anchor=\"end\">" +
           Fmt(std::fabs(v) < y.step * 1e-9 ? 0 : v, 6) + "</text>\n";
    }
    for (int i = 0; i < nx; ++i) {
      const std::string label = Escaped(Short(fx.labels[static_cast<size_t>(i)], kLabelChars));
      if (rotate)
        s += "<text x=\"" + Num(X(i)) + "\" y=\"" + Num(y1 + 14) + "\" text-anchor=\"end\" transform=\"rotate(-40 " +
             Num(X(i)) + " " + Num(y1 + 14) + ")\">" + label + "</text>\n";
      else
        s += "<text x=\"" + Num(X(i)) + "\" y=\"" + Num(y1 + 18) + "\" text-anchor=\"middle\">" + label + "</text>\n";
    }
    s += "</g>\n";
    s += "<text x=\"" + Num((x0 + x1) / 2) + "\" y=\"" + Num(oy + top + plotH + bottom - 12) +
         "\" font-size=\"13\" text-anchor=\"middle\">" + Escaped(fx.column) + "</text>\n";
    s += "<text transform=\"translate(" + Num(ox + 18) + " " + Num((y0 + y1) / 2) +
         ") rotate(-90)\" font-size=\"13\" text-anchor=\"middle\">" + Escaped(dvName + " (mean, 1 SE)") + "</text>\n";
    // One line per level of the second factor, dodged sideways a little so
    // that error bars do not hide each other.
    const double dodge = nl > 1 ? std::min(6.0, spacing * 0.4 / nl) : 0;
    for (int l = 0; l < nl; ++l) {
      const int style = l % kStyles;
      const char* colour = kColours[style];
      const double dx = (l - (nl - 1) / 2.0) * dodge;
      std::string points;
      std::string marks;
      for (int i = 0; i < nx; ++i) {
        const MeanRow* m = means[static_cast<size_t>((i * nl + l) * np + p)];
        const double cx = X(i) + dx, cy = Y(m->mean);
        points += (i ? " " : "") + Num(cx) + "," + Num(cy);
        // An error bar is drawn only for a positive, non-NaN SE; the marker is always drawn.
        if (!std::isnan(m->se) && m->se > 0) {
          const double ya = Y(m->mean - m->se), yb = Y(m->mean + m->se);
          marks += "<path d=\"M" + Num(cx) + "," + Num(ya) + "V" + Num(yb) + "M" + Num(cx - 4) + "," + Num(ya) + "H" +
                   Num(cx + 4) + "M" + Num(cx - 4) + "," + Num(yb) + "H" + Num(cx + 4) + "\" stroke=\"" + colour +
                   "\" stroke-width=\"1.2\" fill=\"none\"/>\n";
        }
        marks += Marker(l % kMarkers, cx, cy, colour);
      }
      s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" +
           (kDashes[style][0] ? std::string(" stroke-dasharray=\"") + kDashes[style] + "\"" : std::string()) + "/>\n";
      s += marks;
    }
  }
  if (fl) {
    // The legend stands in a column to the right of the last panel of the first row.
    const double lx = perRow * panelW + 4, ly = top + (fp ? 18 : 0);
    s += "<text x=\"" + Num(lx) + "\" y=\"" + Num(ly) + "\" font-size=\"13\" font-weight=\"bold\">" +
         Escaped(Short(fl->column, 18)) + "</text>\n";
    for (int l = 0; l < nl; ++l) {
      const int style = l % kStyles;
      const double yy = ly + 20 + 20.0 * l;
      s += "<line x1=\"" + Num(lx) + "\" y1=\"" + Num(yy) + "\" x2=\"" + Num(lx + 30) + "\" y2=\"" + Num(yy) +
           "\" stroke=\"" + kColours[style] + "\" stroke-width=\"2\"" +
           (kDashes[style][0] ? std::string(" stroke-dasharray=\"") + kDashes[style] + "\"" : std::string()) + "/>\n";
      s += Marker(l % kMarkers, lx + 15, yy, kColours[style]);
      s += "<text x=\"" + Num(lx + 38) + "\" y=\"" + Num(yy + 4) + "\" font-size=\"12\">" +
           Escaped(Short(fl->labels[static_cast<size_t>(l)], 18)) + "</text>\n";
    }
  }
  s += "</svg>\n";
  return s;
}

}  // namespace

// Replaces the five characters that are special in HTML and XML with entities, and turns control
// characters below 32 into spaces. Bytes of 128 and above pass through unchanged, so UTF-8 is
// kept.
std::string Escaped(const std::string& in) {
  std::string out;
  for (char c : in) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 32)
          out += ' ';
        else
          out += c;
    }
  }
  return out;
}

// Includes the relation sign, "< 0.001" or "= 0.034", so callers write "p " before it; a NaN gives
// "".
std::string PText(double p) {
  if (std::isnan(p)) return "";
  if (p < 0.001) return "< 0.001";
  char b[32];
  std::snprintf(b, sizeof b, "= %.3f", p);
  return b;
}

std::vector<Figure> MakeFigures(const FbkResults& r, const std::vector<std::string>& dvs) {
  // Each requested name must match a DV name or a DV column, or the run stops with a message that
  // lists the DV names.
  for (const auto& want : dvs) {
    if (std::find(r.dvNames.begin(), r.dvNames.end(), want) != r.dvNames.end() ||
        std::find(r.dvColumns.begin(), r.dvColumns.end(), want) != r.dvColumns.end())
      continue;
    std::string all;
    for (const auto& n : r.dvNames) all += (all.empty() ? "" : ", ") + n;
    DataError(r.path + ": no DV named '" + want + "' (its DVs: " + all + ")");
  }
  const std::vector<AnovaRow> anova = AnovaRows(r);
  const std::vector<MeanRow> means = MeanRows(r);
  std::vector<Figure> figures;
  for (const AnovaRow& a : anova) {
    // Rows of more than three factors get no figure.
    if (a.factors.size() > 3) continue;
    const std::string& name = r.dvNames[static_cast<size_t>(a.dv)];
    // An empty list asks for every DV.
    if (!dvs.empty() && std::find(dvs.begin(), dvs.end(), name) == dvs.end() &&
        std::find(dvs.begin(), dvs.end(), r.dvColumns[static_cast<size_t>(a.dv)]) == dvs.end())
      continue;
    std::vector<const MeanRow*> mine;
    for (const MeanRow& m : means)
      if (m.dv == a.dv && m.source == a.source) mine.push_back(&m);
    Figure f;
    f.dv = a.dv;
    f.source = a.source;
    std::string stem = name + "_" + a.label;
    // Every character but letters, digits, "_" and "-" becomes "_", so "RT" and "A x B" give
    // "RT_A_x_B".
    for (char& c : stem)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
    // When the cleaned stem is already taken by an earlier figure, "_s" and the source number are
    // appended to keep the names apart.
    for (const Figure& other : figures)
      if (other.name == stem + ".svg") stem += "_s" + std::to_string(a.source);
    f.name = stem + ".svg";
    f.svg = FigureSvg(r, a, mine);
    figures.push_back(std::move(f));
  }
  return figures;
}
