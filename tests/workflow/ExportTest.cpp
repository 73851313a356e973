// quorv export: the effect sizes against an independent computation from the
// raw scores (tests/data/workflow/effect_sizes.csv, see the README there),
// the JSON document, the means, and damaged results files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"
#include "workflow/CsvReader.h"

namespace {

using testutil::ReadFile;
using testutil::RunResult;
using testutil::TempDir;

// A CSV file as rows of named fields, read through the same CSV reader as
// the importer.
std::vector<std::map<std::string, std::string>> Table(const std::string& path) {
  std::vector<std::string> head;
  std::vector<std::map<std::string, std::string>> rows;
  ReadCsv(path, ',', false, [&](std::span<const std::string_view> f, long row) {
    if (row == 1) {
      head.assign(f.begin(), f.end());
      return;
    }
    std::map<std::string, std::string> r;
    for (size_t i = 0; i < f.size() && i < head.size(); ++i) r[head[i]] = std::string(f[i]);
    rows.push_back(std::move(r));
  });
  return rows;
}

struct Experiment {
  std::string name;
  std::vector<std::string> files;   // copied into the run's folder
  std::vector<std::string> import;  // a quorv import command line first, if any
};

// Runs the analysis and export of one experiment; returns the ANOVA rows.
std::vector<std::map<std::string, std::string>> Exported(const Experiment& e, TempDir& dir) {
  for (const auto& f : e.files) testutil::CopyFile(f, dir.File(f.substr(f.rfind('/') + 1)));
  if (!e.import.empty()) {
    RunResult i = testutil::Run(QUORV_EXE, e.import, dir.Path());
    EXPECT_EQ(i.exitCode, 0) << i.err;
  }
  RunResult q = testutil::RunQuorvB({e.name}, dir.Path());
  EXPECT_EQ(q.exitCode, 0) << q.err;
  RunResult x = testutil::Run(QUORV_EXE, {"export", e.name + ".FBK"}, dir.Path());
  EXPECT_EQ(x.exitCode, 0) << x.err;
  EXPECT_EQ(x.out, "Wrote " + e.name + "_anova.csv and " + e.name + "_means.csv\n");
  return Table(dir.File(e.name + "_anova.csv"));
}

std::vector<Experiment> Experiments() {
  const std::string ex = std::string(SOURCE_DIR) + "/examples/";
  std::vector<Experiment> list = {
      {"MIXED", {ex + "MIXED.RPT", ex + "MIXED.LGF"}, {}},
      {"RECALL", {ex + "RECALL.RPT", ex + "RECALL.LGF"}, {}},
      {"PRIMING", {ex + "PRIMING.RPT", ex + "PRIMING.LGF"}, {}},
      {"CUEING",
       {ex + "CUEING.csv"},
       {"import", "CUEING.csv", "--id", "subject", "--between", "age group", "--within", "cue,field", "--dv",
        "rt,confidence", "--aggregate", "mean"}},
  };
  for (const char* c : {"PUBMIX", "PUBWIT", "PUBBET", "PUBTR"}) {
    const std::string d = testutil::DataPath(std::string("reference/") + c + "/" + c);
    list.push_back({c, {d + ".RPT", d + ".LGF"}, {}});
  }
  return list;
}

// Partial and generalized eta squared agree with the exact computation from
// the raw scores to 1e-9 relative: the mean squares of the results file carry
// about 12 significant digits.
TEST(Export, EffectSizesAgreeWithIndependentComputation) {
  const auto reference = Table(testutil::DataPath("workflow/effect_sizes.csv"));
  ASSERT_GT(reference.size(), 50u);
  size_t checked = 0;
  for (const Experiment& e : Experiments()) {
    SCOPED_TRACE(e.name);
    TempDir dir;
    const auto rows = Exported(e, dir);
    std::map<std::string, std::map<std::string, std::string>> byKey;
    for (const auto& r : rows) byKey[r.at("dv") + "/" + r.at("factors")] = r;
    size_t here = 0;
    for (const auto& ref : reference) {
      if (ref.at("case") != e.name) continue;
      ++here;
      const std::string key = ref.at("dv") + "/" + ref.at("factors");
      SCOPED_TRACE(key);
      ASSERT_EQ(byKey.count(key), 1u);
      for (const char* col : {"eta2_partial", "eta2_generalized"}) {
        const double want = std::stod(ref.at(col)), got = std::stod(byKey[key].at(col));
        EXPECT_LE(std::fabs(got - want), 1e-9 * std::fabs(want)) << col << " " << got << " " << want;
        ++checked;
      }
    }
    EXPECT_EQ(here, rows.size()) << "every source of the export has a reference value";
  }
  EXPECT_EQ(checked, 2 * reference.size());
}

// The JSON document holds the same numbers as the CSV tables, the level
// labels that import recorded, and means with their N and standard error.
TEST(Export, JsonDocumentAndMeans) {
  TempDir dir;
  const auto csvRows = Exported(Experiments()[3], dir);
  RunResult j = testutil::Run(QUORV_EXE, {"export", "CUEING.FBK", "--format", "json", "--out", "out.json"}, dir.Path());
  ASSERT_EQ(j.exitCode, 0) << j.err;
  const nlohmann::json doc = nlohmann::json::parse(ReadFile(dir.File("out.json")));
  EXPECT_EQ(doc["design"]["source"], "CUEING.csv");
  EXPECT_EQ(doc["design"]["subjects_per_group"], 8);
  EXPECT_EQ(doc["design"]["factors"][1]["levels"], nlohmann::json({"valid", "neutral", "invalid"}));
  EXPECT_EQ(doc["design"]["factors"][0]["column"], "age group");
  ASSERT_EQ(doc["anova"].size(), csvRows.size());
  for (size_t i = 0; i < csvRows.size(); ++i) {
    EXPECT_EQ(doc["anova"][i]["eta2_generalized"].get<double>(), std::stod(csvRows[i].at("eta2_generalized")));
    EXPECT_EQ(doc["anova"][i]["ss"].get<double>(), std::stod(csvRows[i].at("ms")) * std::stod(csvRows[i].at("df")));
  }
  // Epsilon is empty where the correction does not apply (one df).
  EXPECT_EQ(csvRows[0].at("source"), "field");
  EXPECT_EQ(csvRows[0].at("epsilon"), "");
  EXPECT_NE(csvRows[1].at("epsilon"), "");

  // Means: N is the subjects per group times the cells a mean covers; the
  // standard error comes from the source's error term.
  const auto means = Table(dir.File("CUEING_means.csv"));
  std::map<std::string, double> mse;
  for (const auto& r : csvRows) mse[r.at("dv") + "/" + r.at("source")] = std::stod(r.at("ms_error"));
  struct Want {
    std::string source;
    long n;
    size_t rows;
  };
  for (const Want& w : {Want{"age_group", 48, 2}, Want{"cue", 32, 3}, Want{"ca", 16, 6}, Want{"fca", 8, 12}}) {
    size_t count = 0;
    for (const auto& m : means) {
      if (m.at("dv") != "rt" || m.at("source") != w.source) continue;
      ++count;
      EXPECT_EQ(std::stol(m.at("n")), w.n) << w.source;
      EXPECT_DOUBLE_EQ(std::stod(m.at("se")), std::sqrt(mse["rt/" + w.source] / static_cast<double>(w.n)));
    }
    EXPECT_EQ(count, w.rows) << w.source;
  }
  // The grand mean of rt over the age groups' means (equal weights).
  double sum = 0;
  for (const auto& m : means)
    if (m.at("dv") == "rt" && m.at("source") == "age_group") sum += std::stod(m.at("mean"));
  double cells = 0;
  for (const auto& m : means)
    if (m.at("dv") == "rt" && m.at("source") == "fca") cells += std::stod(m.at("mean"));
  EXPECT_NEAR(sum / 2, cells / 12, 1e-9);
  EXPECT_EQ(means[0].at("field"), "left");
}

// A damaged or cut results file is an error naming the file and the line,
// and no table is written.
TEST(Export, DamagedResultsFileNamesTheLine) {
  const std::string good = ReadFile(std::string(SOURCE_DIR) + "/examples/RECALL.FBK");
  auto lineStart = [&](int n) {  // offset of line n (from 1)
    size_t p = 0;
    for (int i = 1; i < n; ++i) p = good.find('\n', p) + 1;
    return p;
  };
  auto replaceLine = [&](int n, const std::string& with) {
    const size_t b = lineStart(n), e = good.find('\n', b);
    return good.substr(0, b) + with + good.substr(e);
  };
  struct Case {
    const char* name;
    std::string text;
    std::string err;
  };
  const int counts = 3;  // RECALL.FBK: two comment lines, then the counts line
  const Case cases[] = {
      {"cut after a mean square", good.substr(0, lineStart(30)),
       "RECALL.FBK, line 30: the file ends here, where the results of DV WORDS should follow: it is cut"},
      {"a number damaged", replaceLine(20, " 1.2x5E+0001"),
       "RECALL.FBK, line 20: expected a number, found '1.2x5E+0001'"},
      {"counts that describe no design", replaceLine(counts, "  6 2 4 8 8 12 1 2 2"),
       "RECALL.FBK, line 3: the counts do not describe a design"},
      {"levels that do not fit the counts", replaceLine(counts + 3, " 2 5"),
       "RECALL.FBK, line 6: the levels do not give the numbers of cells"},
      {"text after the results", good + "surplus\n", "unexpected text after the results of the last DV"},
      {"an empty file", "", "RECALL.FBK, line 1: the file ends here, where the counts line should follow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testutil::WriteFile(dir.File("RECALL.FBK"), c.text);
    for (const char* cmd : {"export", "plot"}) {
      RunResult r = testutil::Run(QUORV_EXE, {cmd, "RECALL.FBK", "--out", "x"}, dir.Path());
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_FALSE(testutil::Exists(dir.File("x")));
    }
  }
  TempDir dir;
  RunResult r = testutil::Run(QUORV_EXE, {"export", "NONE.FBK"}, dir.Path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "quorv: NONE.FBK: cannot open the file for reading\n");
}

}  // namespace
