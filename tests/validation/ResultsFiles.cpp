/*
 * Reads two kinds of output from the analysis program into plain structures for comparison.
 * ParseFbk walks the CR LF lines of the second results file in a fixed order: comment lines,
 * counts, names, levels, the error-term lines, the error dfs, and then one block per DV. It checks
 * each count against the others as it goes and returns the first problem as text. ParseFprMeans
 * skips to the "Grand mean" line, gathers the numbers of each source's block in turn, and splits
 * them among the DVs by how many combinations the source's factors have. Both return an empty
 * string on success; after a failure `out` may hold what was read up to the error.
 */
#include "tests/validation/ResultsFiles.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace validation {
namespace {

// Splits a file of CR LF lines; an error when a line end is anything else
// or the last line has none.
bool SplitLines(const std::string& text, std::vector<std::string>& lines, std::string& error) {
  lines.clear();
  size_t start = 0;
  // Each pass takes one line up to the next LF and drops its CR, so "a\r\nb\r\n" gives "a" and
  // "b". An empty text gives no lines and succeeds, while a bare LF or a missing final line end
  // stops with the 1-based number of that line.
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      error = "line " + std::to_string(lines.size() + 1) + " has no line end";
      return false;
    }
    // Testing lf == start first keeps text[lf - 1] from reading before the text when it opens with
    // a bare LF.
    if (lf == start || text[lf - 1] != '\r') {
      error = "line " + std::to_string(lines.size() + 1) + " does not end in CR LF";
      return false;
    }
    lines.push_back(text.substr(start, lf - 1 - start));
    start = lf + 1;
  }
  return true;
}

// A real in the 23-character floating form.
bool ParseFloat23(const std::string& field, long double& value) {
  // The width is 1 sign + 1 digit + point + 14 digits + E + sign + 4 exponent digits. Every
  // position is checked before strtold runs, so " 1.50000000000000E+0001" passes and reads as 15,
  // while "1.5" or a shifted field fails.
  if (field.size() != 23) return false;
  auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    return true;
  };
  if ((field[0] != ' ' && field[0] != '-') || !digits(1, 1) || field[2] != '.' || !digits(3, 14) ||
      field[17] != 'E' || (field[18] != '+' && field[18] != '-') || !digits(19, 4))
    return false;
  value = std::strtold(field.c_str(), nullptr);
  return true;
}

// Whole-line integers: exactly `count` of them and nothing else.
bool ParseInts(const std::string& line, size_t count, std::vector<int>& values) {
  std::istringstream in(line);
  values.clear();
  // The loop stops at the first failed extraction, and eof is set only when that failure came from
  // running out of text. So "2 3" passes for count 2, while "2 3.5" or "2 x" fail.
  for (int v; in >> v;) values.push_back(v);
  return in.eof() && values.size() == count;
}

bool ParseReal(const std::string& token, long double& value) {
  char* end = nullptr;
  value = std::strtold(token.c_str(), &end);
  return !token.empty() && end == token.c_str() + token.size();
}

}  // namespace

std::string ParseFbk(const std::string& text, FbkFile& out) {
  std::vector<std::string> lines;
  std::string error;
  if (!SplitLines(text, lines, error)) return error;
  size_t i = 0;
  auto where = [&]() { return "line " + std::to_string(i + 1) + ": "; };
  auto next = [&](std::string& line) {
    if (i >= lines.size()) return false;
    line = lines[i++];
    return true;
  };
  // Reset first because the vectors below are filled by push_back and would otherwise append to an
  // earlier parse.
  out = FbkFile{};
  while (i < lines.size() && !lines[i].empty() && lines[i][0] == '*') out.comments.push_back(lines[i++]);

  std::string line;
  std::vector<int> v;
  if (!next(line)) return "no counts line";
  if (line.compare(0, 2, "  ") != 0 || !ParseInts(line, 9, v)) return where() + "counts line [" + line + "]";
  out.nTerms = v[0];
  out.nWithinSources = v[1];
  out.nSources = v[2];
  out.nCells = v[3];
  out.nWithinCells = v[4];
  out.n = v[5];
  out.nDV = v[6];
  out.nFactors = v[7];
  out.nWithin = v[8];
  // The counts must agree with one another: with 3 factors of which 1 is within, nSources must be
  // 8, nWithinSources 2 and nTerms 10.
  if (out.nFactors < 0 || out.nFactors > 14 || out.nWithin < 0 || out.nWithin > out.nFactors ||
      out.nSources != (1 << out.nFactors) || out.nWithinSources != (1 << out.nWithin) ||
      out.nTerms != out.nSources + out.nWithinSources || out.nDV < 1 || out.nDV > 50 || out.nCells < 1)
    return where() + "counts do not fit together [" + line + "]";

  // Names are fixed 12-character fields with nothing between them, so 2 DVs need a line of exactly
  // 24 characters; blanks inside a name are kept.
  if (!next(line) || line.size() != 12u * out.nDV) return where() + "DV names line [" + line + "]";
  for (int d = 0; d < out.nDV; ++d) out.dvNames.push_back(line.substr(12 * d, 12));
  if (!next(line) || line.size() != 12u * out.nFactors) return where() + "factor names line [" + line + "]";
  for (int f = 0; f < out.nFactors; ++f) out.factorNames.push_back(line.substr(12 * f, 12));
  if (!next(line) || !ParseInts(line, out.nFactors, out.levels)) return where() + "levels line [" + line + "]";
  long long cells = 1, withinCells = 1;
  for (int f = 0; f < out.nFactors; ++f) {
    cells *= out.levels[f];
    if (f < out.nWithin) withinCells *= out.levels[f];
  }
  if (cells != out.nCells || withinCells != out.nWithinCells) return where() + "levels do not give the cell counts";

  out.df.assign(out.nTerms, 0);
  // Each source line holds its error term and df as exactly two integers, and any run of two
  // blanks anywhere in the line is rejected.
  for (int s = 0; s < out.nSources; ++s) {
    if (!next(line) || !ParseInts(line, 2, v) || line.find("  ") != std::string::npos)
      return where() + "error-term line [" + line + "]";
    out.errorTermOf.push_back(v[0]);
    out.df[s] = v[1];
  }
  for (int t = out.nSources; t < out.nTerms; ++t) {
    if (!next(line) || !ParseInts(line, 1, v)) return where() + "error df line [" + line + "]";
    out.df[t] = v[0];
  }
  // Each DV's block is nCells cell means, then nTerms mean squares, then one P line per source,
  // with each value on its own line.
  for (int d = 0; d < out.nDV; ++d) {
    FbkFile::DV dv;
    long double x;
    for (int c = 0; c < out.nCells; ++c) {
      if (!next(line) || !ParseFloat23(line, x)) return where() + "cell mean [" + line + "]";
      dv.cellMeans.push_back(x);
    }
    for (int t = 0; t < out.nTerms; ++t) {
      if (!next(line) || !ParseFloat23(line, x)) return where() + "mean square [" + line + "]";
      dv.ms.push_back(x);
    }
    for (int s = 0; s < out.nSources; ++s) {
      long double p, g, e;
      // A P line is three 23-character reals (p, ggp, epsilon) joined by single blanks at columns
      // 23 and 47, 71 characters in all.
      if (!next(line) || line.size() != 71 || line[23] != ' ' || line[47] != ' ' ||
          !ParseFloat23(line.substr(0, 23), p) || !ParseFloat23(line.substr(24, 23), g) ||
          !ParseFloat23(line.substr(48, 23), e))
        return where() + "P line [" + line + "]";
      dv.p.push_back(p);
      dv.ggp.push_back(g);
      dv.epsilon.push_back(e);
    }
    out.dvs.push_back(dv);
  }
  if (i != lines.size()) return where() + "text after the last results line";
  return "";
}

std::string ParseFprMeans(const std::string& text, const std::vector<int>& levels, int nDV, PrintedMeans& out) {
  std::vector<std::string> lines;
  std::string error;
  if (!SplitLines(text, lines, error)) return error;
  const int nFactors = static_cast<int>(levels.size());
  const int nSources = 1 << nFactors;
  // out is sized for every source and DV before any text is read. With 2^nFactors sources, the
  // grand mean is source 1.
  out.assign(nSources, std::vector<std::vector<PrintedMean>>(nDV));

  size_t i = 0;
  while (i < lines.size() && lines[i].compare(0, 10, "Grand mean") != 0) ++i;
  if (i == lines.size()) return "no \"Grand mean\" line";

  // Collect the numbers of each block: the grand mean line, then one block
  // per source from its heading to the next heading. A line that does not
  // start with a blank starts with a DV's name and ":".
  std::vector<std::vector<PrintedMean>> blocks(1);
  for (size_t k = i; k < lines.size(); ++k) {
    // The grand mean line has its 10-character label cut off. A heading line opens a new block,
    // and its own text is not read for numbers.
    std::string line = k == i ? lines[k].substr(10) : lines[k];
    if (k != i && line.find(" means for ") != std::string::npos) {
      blocks.emplace_back();
      continue;
    }
    if (k != i && !line.empty() && line[0] != ' ') {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) return "line " + std::to_string(k + 1) + ": unexpected [" + line + "]";
      line = line.substr(colon + 1);
    }
    std::istringstream in(line);
    for (std::string token; in >> token;) {
      PrintedMean m;
      if (ParseReal(token, m.value)) {
        const size_t point = token.find('.');
        // decimals counts the characters after the point: "12.50" gives 2 and "3" gives 0.
        m.decimals = point == std::string::npos ? 0 : static_cast<int>(token.size() - point - 1);
        blocks.back().push_back(m);
      } else if (token.find_first_not_of("*?") != std::string::npos) {
        return "line " + std::to_string(k + 1) + ": unexpected token [" + token + "]";
      }
    }
  }
  if (static_cast<int>(blocks.size()) != nSources)
    return "means section has " + std::to_string(blocks.size()) + " blocks, expected " + std::to_string(nSources);
  for (int s = 0; s < nSources; ++s) {
    // count is the product of the levels of the factors in s. With levels {2, 3}, s = 2 covers
    // factor 2 and gives 3 means per DV, and s = 3 gives 6.
    int count = 1;
    for (int f = 0; f < nFactors; ++f)
      if (s & (1 << f)) count *= levels[f];
    if (static_cast<int>(blocks[s].size()) != count * nDV)
      return "source " + std::to_string(s + 1) + ": " + std::to_string(blocks[s].size()) + " means, expected " +
             std::to_string(count * nDV);
    // A block lists all of DV 1's means first, then DV 2's, so DV d takes positions d * count to
    // (d + 1) * count - 1.
    for (int d = 0; d < nDV; ++d)
      out[s][d].assign(blocks[s].begin() + d * count, blocks[s].begin() + (d + 1) * count);
  }
  return "";
}

}  // namespace validation
