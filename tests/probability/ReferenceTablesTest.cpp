// The special functions and the F distribution against independent
// reference values (tests/data/probability, see its README).
//
// Tolerances:
// - I_x(a, b) and the F upper tail: the continued fraction stops when its
//   relative change falls below 3e-7, which leaves a relative error of that
//   order in the smaller of I and 1 - I (the larger is formed as 1 minus the
//   smaller). We allow 2e-6 * min(v, 1 - v), a few times the stopping
//   tolerance, plus 1e-15 for the double rounding of 1 - x (the F tail is
//   computed as 1 - (1 - I), so a tail below 1e-16 comes out as 0).
// - ln Gamma: the six-term Lanczos series is good to about 1e-10 absolute;
//   we allow 3e-10 absolute plus 1e-15 relative for the large values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "probability/UZarnel1.h"
#include "tests/common/TestUtil.h"

namespace {

using Row = std::vector<double>;

std::vector<Row> ReadTable(const std::string& name) {
  std::ifstream in(testutil::DataPath("probability/" + name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<Row> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    Row row;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

double ProbabilityTolerance(double v) { return 2e-6 * std::min(v, 1.0 - v) + 1e-15; }

struct Table {
  std::string file;
  std::size_t columns;
  std::size_t minRows;
  std::function<double(const Row&)> compute;
  std::function<double(double)> tolerance;
};

TEST(ReferenceTables, MatchWithinStatedTolerance) {
  zarnel::F f;
  const Table tables[] = {
      {"incomplete_beta.csv", 4, 500, [](const Row& r) { return zarnel::BETAI(r[0], r[1], r[2]); },
       ProbabilityTolerance},
      {"f_upper_tail.csv", 4, 250,
       [&f](const Row& r) {
         f.Initialize(r[0], r[1]);
         return 1.0 - f.CDF(r[2]);
       },
       ProbabilityTolerance},
      {"ln_gamma.csv", 2, 10, [](const Row& r) { return zarnel::LnGamma(r[0]); },
       [](double v) { return 3e-10 + 1e-15 * std::fabs(v); }},
  };
  for (const Table& t : tables) {
    const std::vector<Row> rows = ReadTable(t.file);
    ASSERT_GE(rows.size(), t.minRows) << t.file;
    for (const Row& r : rows) {
      ASSERT_EQ(r.size(), t.columns) << t.file;
      const double expected = r.back();
      EXPECT_NEAR(t.compute(r), expected, t.tolerance(expected))
          << t.file << " row " << ::testing::PrintToString(r);
    }
  }
}

}  // namespace
