/*
 * Turns one FbkResults into text for other tools: two CSV tables and one JSON document. AnovaCsv
 * and MeansCsv each write a header with Row and then one line per entry of AnovaRows or MeanRows.
 * Text cells pass through TextField and numbers through FullNumber, so a NaN becomes an empty
 * cell. ResultsJson builds the "design", "anova" and "means" parts as ordered_json, so keys keep
 * the order they are inserted in, and a NaN in the optional columns becomes null through
 * JsonNumber. The functions share no state and can be called in any order.
 */
#include "workflow/Export.h"

#include <csv.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "workflow/EffectSizes.h"

namespace {

// A text field, quoted by libcsv when it holds a delimiter, quote or line end.
std::string TextField(const std::string& s) {
  // A field with no comma, quote, CR or LF is returned as it is, so most numbers and names skip
  // libcsv.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  // csv_write doubles each quote and adds the two enclosing quotes, so 2n+2 bytes cover the worst
  // case. A field of three quotes needs 8 bytes; the string is then cut to the length csv_write
  // reports.
  std::string out(s.size() * 2 + 2, '\0');
  out.resize(csv_write(out.data(), out.size(), s.data(), s.size()));
  return out;
}

// Joins the fields with commas and quotes nothing, so callers pass fields that TextField or
// FullNumber already made.
std::string Row(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line + "\n";
}

// Joins the factor names with ":", for example factors {0, 2} named A and C give "A:C"; an empty
// list gives "".
std::string FactorList(const FbkResults& r, const std::vector<int>& factors) {
  std::string t;
  for (int f : factors) t += (t.empty() ? "" : ":") + r.factors[static_cast<size_t>(f)].name;
  return t;
}

// A NaN is turned into JSON null here, so that an effect size or correction that does not apply is
// written as null.
nlohmann::ordered_json JsonNumber(double v) {
  if (std::isnan(v)) return nullptr;
  return v;
}

}  // namespace

// std::to_chars with no format gives the shortest text that parses back to the same double. For
// example 0.1 gives "0.1", not "0.1000000000000000055".
std::string FullNumber(double v) {
  if (std::isnan(v)) return "";
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string AnovaCsv(const FbkResults& r) {
  std::string out = Row({"dv", "source", "factors", "df", "ss", "ms", "df_error", "ss_error", "ms_error", "F", "p",
                         "epsilon", "p_gg", "eta2_partial", "eta2_generalized"});
  // The fifteen values must stay in the same order as the fifteen header names above.
  for (const AnovaRow& a : AnovaRows(r))
    out += Row({TextField(r.dvNames[static_cast<size_t>(a.dv)]), TextField(a.label), FactorList(r, a.factors),
                FullNumber(a.df), FullNumber(a.ss), FullNumber(a.ms), FullNumber(a.dfe), FullNumber(a.sse),
                FullNumber(a.mse), FullNumber(a.f), FullNumber(a.p), FullNumber(a.epsilon), FullNumber(a.ggp),
                FullNumber(a.partialEta2), FullNumber(a.generalizedEta2)});
  return out;
}

std::string MeansCsv(const FbkResults& r) {
  std::vector<std::string> head = {"dv", "source"};
  // Each factor in this list gets its own column, in this order, in the header and in every row.
  const std::vector<int> all = SourceFactors(r, r.nSources);
  for (int f : all) head.push_back(TextField(r.factors[static_cast<size_t>(f)].name));
  for (const char* h : {"mean", "n", "se"}) head.push_back(h);
  std::string out = Row(head);
  for (const MeanRow& m : MeanRows(r)) {
    std::vector<std::string> row = {TextField(r.dvNames[static_cast<size_t>(m.dv)]),
                                    TextField(SourceLabel(r, m.source))};
    for (int f : all) {
      std::string cell;
      // m.factors[j] pairs with m.levels[j], a 0-based index into labels. With all = {0, 1},
      // m.factors = {1} and m.levels = {0}, the row gets an empty first cell and the first label
      // of factor 1.
      for (size_t j = 0; j < m.factors.size(); ++j)
        if (m.factors[j] == f)
          cell = TextField(r.factors[static_cast<size_t>(f)].labels[static_cast<size_t>(m.levels[j])]);
      row.push_back(cell);
    }
    row.push_back(FullNumber(m.mean));
    // n is an integer count, so it is written with to_string and not FullNumber.
    row.push_back(std::to_string(m.n));
    row.push_back(FullNumber(m.se));
    out += Row(row);
  }
  return out;
}

std::string ResultsJson(const FbkResults& r) {
  using Json = nlohmann::ordered_json;
  Json design;
  design["source"] = r.source;
  design["date"] = r.date;
  design["subjects_per_group"] = r.n;
  design["factors"] = Json::array();
  for (int f : SourceFactors(r, r.nSources)) {
    const FbkFactor& fac = r.factors[static_cast<size_t>(f)];
    design["factors"].push_back(
        {{"name", fac.name}, {"column", fac.column}, {"within", fac.within}, {"levels", fac.labels}});
  }
  design["dvs"] = Json::array();
  for (long d = 0; d < r.nDV; ++d)
    design["dvs"].push_back(
        {{"name", r.dvNames[static_cast<size_t>(d)]}, {"column", r.dvColumns[static_cast<size_t>(d)]}});
  Json anova = Json::array();
  for (const AnovaRow& a : AnovaRows(r)) {
    Json factors = Json::array();
    for (int f : a.factors) factors.push_back(r.factors[static_cast<size_t>(f)].name);
    // The two degrees of freedom are cast to long so that JSON shows them as integers; the cast
    // drops any fraction.
    anova.push_back({{"dv", r.dvNames[static_cast<size_t>(a.dv)]},
                     {"source", a.label},
                     {"factors", factors},
                     {"df", static_cast<long>(a.df)},
                     {"ss", a.ss},
                     {"ms", a.ms},
                     {"df_error", static_cast<long>(a.dfe)},
                     {"ss_error", a.sse},
                     {"ms_error", a.mse},
                     {"F", JsonNumber(a.f)},
                     {"p", a.p},
                     {"epsilon", JsonNumber(a.epsilon)},
                     {"p_gg", JsonNumber(a.ggp)},
                     {"eta2_partial", JsonNumber(a.partialEta2)},
                     {"eta2_generalized", JsonNumber(a.generalizedEta2)}});
  }
  Json means = Json::array();
  for (const MeanRow& m : MeanRows(r)) {
    // The levels are keyed by factor name, so two factors with the same name would leave one key
    // holding the later label.
    Json levels = Json::object();
    for (size_t j = 0; j < m.factors.size(); ++j) {
      const FbkFactor& fac = r.factors[static_cast<size_t>(m.factors[j])];
      levels[fac.name] = fac.labels[static_cast<size_t>(m.levels[j])];
    }
    means.push_back({{"dv", r.dvNames[static_cast<size_t>(m.dv)]},
                     {"source", SourceLabel(r, m.source)},
                     {"levels", levels},
                     {"mean", m.mean},
                     {"n", m.n},
                     {"se", JsonNumber(m.se)}});
  }
  Json doc = {{"design", design}, {"anova", anova}, {"means", means}};
  // Indents by one space and keeps UTF-8 as it is (ensure_ascii false). Invalid UTF-8 in a name is
  // replaced with U+FFFD instead of making dump throw.
  return doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
