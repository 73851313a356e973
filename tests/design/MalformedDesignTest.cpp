// Malformed design files never crash the reader, make it read past the end
// forever or leave a model that promises more than its tables hold: every
// valid fixture is cut after each of its lines and inside its last line, and
// each of its lines is replaced in turn by counts and texts that no design
// has. Every outcome must be a complete model, a design-file message (exit
// code 1), the size halt, or run-time error 106. Run it under the sanitizer
// build too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/design/DesignTestUtil.h"

namespace {

using designtest::ReadText;
using designtest::WithHeader;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What a complete model must hold; empty when it does.
std::string ModelFaults(const DesignModel& m) {
  std::string f;
  auto need = [&](bool ok, const char* what) {
    if (!ok) f += std::string(what) + "; ";
  };
  need(m.NDV >= 1 && m.NDV <= kMaxDV, "NDV in 1..50");
  need(m.FirstDV == 1 && m.LastDV == m.NDV, "DV range");
  need(m.DVNames.Count() >= m.NDV, "DVNames");
  need(m.NWithin >= 0 && m.NWithin <= m.NFactors, "NWithin");
  need(m.FactorLevels.Count() == m.NFactors && m.FactorNames.Count() == m.NFactors, "factor tables");
  need(m.NGroupCells >= 1, "NGroupCells");
  need(!m.ByGroupOn || m.ByGroup >= 1, "ByGroup");
  need(!m.TransformOn || m.DVTransform.Count() == m.DVsPerLine, "DVTransform");
  need(!m.GroupCodesOn || m.GroupMap.Valid(), "GroupMap");
  need(!m.PostTransformOn || (m.WithinCodesOn && m.DVPostTransform.Count() == m.NDV), "DVPostTransform");
  need(m.LayoutDims >= 1 && m.LayoutSizes.Count() == m.LayoutDims && m.LayoutNames.Count() == m.LayoutDims,
       "layout tables");
  need(m.LayoutSizes.Count() < 1 || m.LayoutSizes[1] == m.DVsPerLine, "DV dimension");
  if (!m.WithinCodesOn) return f;
  need(m.LayoutDims <= kMaxLayoutDims && m.WithinCodes.Count() == kMaxLayoutDims, "record slots");
  for (int k = 1; k <= m.LayoutDims && k <= m.WithinCodes.Count(); ++k) {
    const IntArray& r = m.WithinCodes[k];
    if (!r.Valid()) continue;
    int size = m.LayoutSizes[k];
    need(size >= 1 || (k == 1 && size == 0), "layout size");
    if (r[1] == kCodeList) {
      need(r.Count() == size + 1, "kind-1 length");
      for (long long i = 2; i <= r.Count(); ++i) need(std::abs(r[i]) <= size, "kind-1 code range");
    } else {
      need(r[1] == kPairList && r.Count() >= 2 && r.Count() <= kMaxPairRecord, "kind-2 length");
      long long at = 3;
      for (int l = 1; l <= r[2] && at <= r.Count(); ++l) {
        int n = r[at++];
        for (int p = 0; p < n && at + 1 <= r.Count(); ++p, at += 2) need(r[at] >= 1 && r[at] <= size, "pair level");
      }
      need(at == r.Count() + 1, "kind-2 structure");
    }
  }
  return f;
}

// The console text without its warning lines (a "WARNING: " line, and the
// "DSTR IS: " line that follows the warning of an unknown transformation).
std::string WithoutWarnings(const std::string& out) {
  std::string kept;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string line = out.substr(start, end - start);
    if (line.rfind("WARNING: ", 0) != 0 && line.rfind("DSTR IS: ", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

void ExpectCleanOutcome(const std::string& text, int groups, int lines, int dvs, const std::string& what) {
  DesignModel m = WithHeader(groups, lines, dvs);
  testutil::Captured cap = ReadText(text, m);
  SCOPED_TRACE(what + "\n" + text);
  EXPECT_EQ(cap.err.find("internal error"), std::string::npos) << cap.err;
  switch (cap.code) {
    case -1:
      EXPECT_EQ(ModelFaults(m), "");
      break;
    case 1:
      // One design-file message line, or the size halt and its allocator.
      if (cap.out.rfind("HALTING! -- Structure too big\n", 0) == 0) {
        EXPECT_NE(cap.out.find("ArAlloc\n"), std::string::npos) << cap.out;
      } else {
        // Warnings about the slips that led there may come first.
        const std::string error = WithoutWarnings(cap.out);
        EXPECT_EQ(error.rfind("ERROR: ", 0), 0u) << cap.out << cap.err;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << cap.out;
      }
      EXPECT_EQ(cap.err, "");
      break;
    case 106:
      EXPECT_NE(cap.err.find("(run-time error 106)"), std::string::npos);
      break;
    default:
      ADD_FAILURE() << "exit code " << cap.code << "\n" << cap.out << cap.err;
  }
}

struct Fixture {
  const char* name;
  int groups, lines, dvs;
};

const Fixture kFixtures[] = {
    {"design_full_example.LGF", 4, 3, 2},          {"design_full_swap_codes.LGF", 6, 8, 2},
    {"design_full_anova_definition.LGF", 3, 6, 1}, {"design_full_one_level_factors.LGF", 2, 3, 1},
    {"design_short_example.LGF", 2, 3, 2},         {"design_short_layout_records.LGF", 2, 3, 2},
};

TEST(MalformedDesign, CutAfterEveryLineAndInsideTheLast) {
  for (const auto& fx : kFixtures) {
    std::vector<std::string> lines = SplitLines(testutil::ReadFile(testutil::DataPath(std::string("design/") + fx.name)));
    ASSERT_FALSE(lines.empty()) << fx.name;
    for (size_t k = 0; k <= lines.size(); ++k) {
      std::string text;
      for (size_t i = 0; i < k; ++i) text += lines[i] + "\r\n";
      ExpectCleanOutcome(text, fx.groups, fx.lines, fx.dvs, std::string(fx.name) + " cut after line " + std::to_string(k));
      ExpectCleanOutcome(text, 0, 0, 0, std::string(fx.name) + " header 0 0 0, cut after line " + std::to_string(k));
      if (k < lines.size() && lines[k].size() > 1)
        ExpectCleanOutcome(text + lines[k].substr(0, lines[k].size() / 2), fx.groups, fx.lines, fx.dvs,
                           std::string(fx.name) + " cut inside line " + std::to_string(k + 1));
    }
  }
}

TEST(MalformedDesign, EveryLineReplacedByImpossibleCountsAndTexts) {
  const std::vector<std::string> replacements = {"-1", "0", "1", "51", "300", "32767", "", "x",
                                                 "A 0", "A -1 1", "A 2 3 -3", "A 3 9 9 9", "D"};
  for (const auto& fx : kFixtures) {
    std::vector<std::string> lines = SplitLines(testutil::ReadFile(testutil::DataPath(std::string("design/") + fx.name)));
    for (size_t k = 0; k < lines.size(); ++k) {
      for (const auto& r : replacements) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == k ? r : lines[i]) + "\r\n";
        ExpectCleanOutcome(text, fx.groups, fx.lines, fx.dvs,
                           std::string(fx.name) + " line " + std::to_string(k + 1) + " := [" + r + "]");
      }
    }
  }
}

TEST(MalformedDesign, ExtremeHeaders) {
  for (const auto& fx : kFixtures) {
    std::string text = testutil::ReadFile(testutil::DataPath(std::string("design/") + fx.name));
    for (int v : {0, 1, 51, 32767})
      ExpectCleanOutcome(text, v, v, v, std::string(fx.name) + " header " + std::to_string(v));
  }
}

}  // namespace
