/*
 * Parses the .FBK results text into an FbkResults, reading it in one strict order and stopping
 * with a data error at the first mismatch. The whole file is read into memory. Lines hands it out
 * one line at a time and counts lines for the messages, and Fields splits a line into
 * blank-separated integers or reals. ReadFbk reads, in this order: the leading "*" comment lines,
 * the counts, the DV names, the factor names, the levels, the error terms, their dfs, and then one
 * block of results per DV, which may be followed only by blanks. ReadQuorvComments then lays the
 * labels and columns from the comments over the defaults.
 */
#include "workflow/FbkReader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "workflow/WorkflowError.h"

namespace {

// Each name takes a fixed column of 12 characters on the name lines.
constexpr size_t kNameWidth = 12;

class Lines {
 public:
  Lines(const std::string& path, std::string text) : path_(path), text_(std::move(text)) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  long Number() const { return line_; }
  // The next line without its line end.
  std::string_view Next(const char* what) {
    // Asking for a line past the end always fails, so a cut file is reported instead of read as
    // zeros.
    if (AtEnd()) Fail("the file ends here, where " + std::string(what) + " should follow: it is cut");
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    std::string_view l(text_.data() + pos_, end - pos_);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // After a last line with no line end, pos_ becomes size + 1, which still counts as at the end.
    pos_ = end + 1;
    ++line_;
    return l;
  }
  bool PeekStar() const { return !AtEnd() && text_[pos_] == '*'; }
  // At the end of the text, the missing line is the one after the last one read, hence the + 1.
  // FailHere always names the line just read.
  [[noreturn]] void Fail(const std::string& what) const {
    DataError(path_ + ", line " + std::to_string(line_ + (AtEnd() ? 1 : 0)) + ": " + what);
  }
  [[noreturn]] void FailHere(const std::string& what) const {
    DataError(path_ + ", line " + std::to_string(line_) + ": " + what);
  }

 private:
  std::string path_;
  std::string text_;
  size_t pos_ = 0;
  long line_ = 0;
};

// The numbers of a line, separated by blanks.
class Fields {
 public:
  Fields(Lines& lines, std::string_view text) : lines_(lines), t_(text) {}
  long Int() {
    const std::string_view w = Word("an integer");
    long v = 0;
    // The whole word must be consumed, so "12x" is rejected. A value too big for long makes
    // from_chars report an error, which is rejected as well.
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size())
      lines_.FailHere("expected an integer, found '" + std::string(w) + "'");
    return v;
  }
  double Real() {
    const std::string_view w = Word("a number");
    double v = 0;
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars accepts "inf" and "nan", so isfinite is what keeps such values out of the
    // results.
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(v))
      lines_.FailHere("expected a number, found '" + std::string(w) + "'");
    return v;
  }
  void End() {
    while (p_ < t_.size() && t_[p_] == ' ') ++p_;
    if (p_ < t_.size()) lines_.FailHere("unexpected text '" + std::string(t_.substr(p_)) + "' at the end of the line");
  }

 private:
  std::string_view Word(const char* what) {
    while (p_ < t_.size() && t_[p_] == ' ') ++p_;
    size_t b = p_;
    while (p_ < t_.size() && t_[p_] != ' ') ++p_;
    if (b == p_) lines_.FailHere(std::string("expected ") + what + ", the line ends");
    return t_.substr(b, p_ - b);
  }
  Lines& lines_;
  std::string_view t_;
  size_t p_ = 0;
};

std::string RightTrimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The line is cut into count slots of 12. For 3 names and a 20-character line, slot 0 is
// characters 0 to 11, slot 1 is characters 12 to 19, and slot 2 is empty.
std::vector<std::string> Names(Lines& lines, long count, const char* what) {
  const std::string_view l = lines.Next(what);
  if (l.size() > static_cast<size_t>(count) * kNameWidth)
    lines.FailHere(std::string("the line of ") + what + " is longer than " + std::to_string(count) + " names of 12");
  std::vector<std::string> names;
  for (long k = 0; k < count; ++k) {
    const size_t from = static_cast<size_t>(k) * kNameWidth;
    names.push_back(from < l.size() ? RightTrimmed(l.substr(from, kNameWidth)) : std::string());
  }
  return names;
}

}  // namespace

FbkResults ReadFbk(const std::string& path) {
  // Binary mode keeps each CR, and Lines::Next strips it, so files with either kind of line end
  // read the same.
  std::ifstream in(path, std::ios::binary);
  if (!in) FileError(path + ": cannot open the file for reading");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) FileError(path + ": read error");
  Lines lines(path, ss.str());
  FbkResults r;
  r.path = path;
  while (lines.PeekStar()) r.comments.emplace_back(lines.Next("a comment line"));

  {
    std::string_view l = lines.Next("the counts line");
    if (l.empty() || l[0] != ' ') lines.FailHere("the counts line must begin with a blank");
    Fields f(lines, l);
    // The nine integers of the counts line are read in exactly this order.
    long* counts[] = {&r.nTerms, &r.nWithinSources, &r.nSources, &r.nCells, &r.nWithinCells, &r.n,
                      &r.nDV,    &r.nFactors,       &r.nWithin};
    for (long* c : counts) *c = f.Int();
    f.End();
    // Example: 2 factors of which 1 is within give nSources 4 = 2^2, nWithinSources 2 = 2^1 and
    // nTerms 6.
    const bool ok = r.nFactors >= 0 && r.nFactors <= 13 && r.nWithin >= 0 && r.nWithin <= r.nFactors &&
                    r.nSources == (1L << r.nFactors) && r.nWithinSources == (1L << r.nWithin) &&
                    r.nTerms == r.nSources + r.nWithinSources && r.nDV >= 1 && r.nDV <= 50 && r.n >= 1 &&
                    r.nCells >= 1 && r.nCells <= 10921 && r.nWithinCells >= 1;
    if (!ok) lines.FailHere("the counts do not describe a design (" + std::string(l) + ")");
  }
  r.dvNames = Names(lines, r.nDV, "the DV names");
  const std::vector<std::string> factorNames = Names(lines, r.nFactors, "the factor names");
  {
    Fields f(lines, lines.Next("the levels line"));
    long cells = 1, withinCells = 1;
    for (long k = 0; k < r.nFactors; ++k) {
      FbkFactor fac;
      // The column starts as the name; a "factor" comment line can replace it later.
      fac.name = fac.column = factorNames[static_cast<size_t>(k)];
      const long lv = f.Int();
      if (lv < 2 || lv > 10921) lines.FailHere("a factor of " + std::to_string(lv) + " levels");
      fac.levels = static_cast<int>(lv);
      // The first nWithin factors of the levels line are the within factors.
      fac.within = k < r.nWithin;
      for (int i = 1; i <= fac.levels; ++i) fac.labels.push_back(std::to_string(i));
      cells *= lv;
      if (fac.within) withinCells *= lv;
      // Checking after each factor keeps the running product at most 10921 × 10921, so it cannot
      // overflow long.
      if (cells > 10921) lines.FailHere("the levels give more cells than the counts line");
      r.factors.push_back(std::move(fac));
    }
    f.End();
    if (cells != r.nCells || withinCells != r.nWithinCells)
      lines.FailHere("the levels do not give the numbers of cells of the counts line");
  }
  // The first nSources entries come from the error-term lines and the rest from the df lines that
  // follow them.
  r.termDf.assign(static_cast<size_t>(r.nTerms), 0);
  for (long s = 0; s < r.nSources; ++s) {
    Fields f(lines, lines.Next("an error-term line"));
    const long e = f.Int();
    r.termDf[static_cast<size_t>(s)] = f.Int();
    f.End();
    // e is a 1-based term number that must point past the sources. With nSources 4 and nTerms 6,
    // only 5 or 6 are allowed.
    if (e <= r.nSources || e > r.nTerms) lines.FailHere("error term " + std::to_string(e) + " is not an error term");
    r.errorTermOf.push_back(e);
  }
  for (long t = r.nSources; t < r.nTerms; ++t) {
    Fields f(lines, lines.Next("an error-term df line"));
    r.termDf[static_cast<size_t>(t)] = f.Int();
    f.End();
  }
  // Each DV block holds nCells lines of one mean, nTerms lines of one mean square, and nSources
  // lines of p, G-G p and epsilon, in that order.
  for (long d = 0; d < r.nDV; ++d) {
    FbkDvResults dv;
    const std::string which = "the results of DV " + r.dvNames[static_cast<size_t>(d)];
    for (long c = 0; c < r.nCells; ++c) {
      Fields f(lines, lines.Next(which.c_str()));
      dv.cellMeans.push_back(f.Real());
      f.End();
    }
    for (long t = 0; t < r.nTerms; ++t) {
      Fields f(lines, lines.Next(which.c_str()));
      dv.termMS.push_back(f.Real());
      f.End();
    }
    for (long s = 0; s < r.nSources; ++s) {
      Fields f(lines, lines.Next(which.c_str()));
      dv.p.push_back(f.Real());
      dv.ggp.push_back(f.Real());
      dv.epsilon.push_back(f.Real());
      f.End();
    }
    r.dv.push_back(std::move(dv));
  }
  while (!lines.AtEnd()) {
    const std::string_view l = lines.Next("");
    // Only blanks and 0x1A bytes may follow the last block.
    if (l.find_first_not_of(" \x1a") != std::string_view::npos)
      lines.FailHere("unexpected text after the results of the last DV");
  }
  // The DV columns start equal to the names, so that ReadQuorvComments only has to override them.
  r.dvColumns = r.dvNames;
  ReadQuorvComments(r);
  return r;
}

// Only comments that begin with "* quorv " are read; unknown keys are skipped. A later line for
// the same key overrides an earlier one, and every factor or DV whose name matches exactly is
// changed.
void ReadQuorvComments(FbkResults& r) {
  const std::string prefix = "* quorv ";
  for (const auto& c : r.comments) {
    if (c.rfind(prefix, 0) != 0) continue;
    std::istringstream in(c.substr(prefix.size()));
    std::string key, name, rest;
    in >> key;
    auto Rest = [&in]() {
      std::string t;
      // Skips the blanks after the last word read and keeps the rest of the line, including any
      // inner blanks.
      std::getline(in >> std::ws, t);
      return t;
    };
    if (key == "source") {
      r.source = Rest();
    } else if (key == "date") {
      r.date = Rest();
    } else if (key == "id") {
      r.idColumn = Rest();
    } else if (key == "aggregate") {
      r.aggregate = Rest();
    } else if (key == "factor") {
      std::string kind;
      in >> name >> kind;
      rest = Rest();
      for (auto& f : r.factors)
        if (f.name == name) f.column = rest;
    } else if (key == "dv") {
      in >> name;
      rest = Rest();
      for (long d = 0; d < r.nDV; ++d)
        if (r.dvNames[static_cast<size_t>(d)] == name) r.dvColumns[static_cast<size_t>(d)] = rest;
    } else if (key == "level") {
      long k = 0;
      in >> name >> k;
      // A level number that does not parse skips the line, and k must lie in 1..levels to set
      // labels[k - 1].
      if (!in) continue;
      rest = Rest();
      for (auto& f : r.factors)
        if (f.name == name && k >= 1 && k <= f.levels) f.labels[static_cast<size_t>(k - 1)] = rest;
    }
  }
}
