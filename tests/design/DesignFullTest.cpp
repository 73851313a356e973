// The full form of the design file: the documented example and fixtures read
// field by field, the helpers (SplitBy, TransformCodeOf, BuildGroupMap), DV
// and factor lines, and every error message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/design/DesignFull.h"
#include "tests/design/DesignTestUtil.h"

namespace {

using designtest::Ints;
using designtest::Lines;
using designtest::ReadFixture;
using designtest::ReadText;
using designtest::Texts;
using designtest::WithHeader;
using Strings = std::vector<std::string>;
using IntVec = std::vector<int>;

TEST(ReadDesignFull, DocumentedExample) {
  // WithHeader(4, 3, 2) matches the example's data header: 4 groups, 3 lines per subject, 2 DVs
  // per line.
  DesignModel m = WithHeader(4, 3, 2);
  CommentStore comments;
  auto cap = ReadFixture("design_full_example.LGF", m, &comments);
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  EXPECT_EQ(cap.out, "");
  EXPECT_EQ(comments.NCommentLines, 1);
  EXPECT_EQ(comments.CommentLines[1], "* Two-by-two groups, three trials");
  EXPECT_EQ(m.NFactors, 3);
  EXPECT_EQ(m.NWithin, 1);
  // Within factors come first in factor order, so TRIAL is factor 1 ahead of the between factors
  // AGE and SEX.
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"TRIAL       ", "AGE         ", "SEX         "}));
  EXPECT_EQ(Ints(m.FactorLevels), (IntVec{3, 2, 2}));
  // The two 2-level between factors give 2 x 2 = 4 group cells.
  EXPECT_EQ(m.NGroupCells, 4);
  EXPECT_EQ(m.NDV, 2);
  EXPECT_EQ(m.FirstDV, 1);
  EXPECT_EQ(m.LastDV, 2);
  EXPECT_EQ(Texts(m.DVNames), (Strings{"RT          ", "ERRORS      "}));
  EXPECT_FALSE(m.ByGroupOn);
  EXPECT_EQ(m.ByGroup, 0);
  EXPECT_FALSE(m.GroupCodesOn);
  EXPECT_FALSE(m.WithinCodesOn);
  EXPECT_FALSE(m.PostTransformOn);
  ASSERT_TRUE(m.TransformOn);
  // Transformation codes are listed per DV; ERRORS has none.
  EXPECT_EQ(Ints(m.DVTransform), (IntVec{kTransLnXPlus1, kTransNone}));
  EXPECT_EQ(m.LayoutDims, 2);
  // The layout is the DV dimension of 2 followed by TRIAL's 3 levels.
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{2, 3}));
  EXPECT_EQ(Texts(m.LayoutNames), (Strings{"DV          ", "TRIAL       "}));
}

TEST(ReadDesignFull, CodesOnEveryPart) {
  DesignModel m = WithHeader(6, 8, 2);
  auto cap = ReadFixture("design_full_swap_codes.LGF", m);
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  // Groups: SEX (codes 2 1) slowest, AGE (codes 1 1 2) fastest, radix 2.
  ASSERT_TRUE(m.GroupCodesOn);
  // Each group maps to (SEX code - 1) x 2 + AGE code. Group 1 (SEX code 2, AGE code 1) gives 3;
  // group 4 (SEX code 1, AGE code 1) gives 1.
  EXPECT_EQ(Ints(m.GroupMap), (IntVec{3, 3, 4, 1, 1, 2}));
  EXPECT_TRUE(m.ByGroupOn);
  EXPECT_EQ(m.ByGroup, 5);
  // Analysis factors: BLOCK, TRIAL (largest code 2), AGE (2), SEX (2).
  EXPECT_EQ(m.NWithin, 2);
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"BLOCK       ", "TRIAL       ", "AGE         ", "SEX         "}));
  // AGE has 3 data levels, but its largest code is 2, so it has 2 levels in the analysis.
  EXPECT_EQ(Ints(m.FactorLevels), (IntVec{2, 2, 2, 2}));
  EXPECT_EQ(m.NGroupCells, 4);
  // DV codes 2 1: the first line names DV 2; transformations stay with
  // their data positions.
  EXPECT_EQ(m.NDV, 2);
  EXPECT_EQ(Texts(m.DVNames), (Strings{"ERRORS      ", "RT          "}));
  ASSERT_TRUE(m.TransformOn);
  EXPECT_EQ(Ints(m.DVTransform), (IntVec{kTransLnX, 1000}));
  // Layout: DV dimension, then the data's within factors last one first.
  ASSERT_TRUE(m.WithinCodesOn);
  EXPECT_EQ(m.LayoutDims, 3);
  // The layout keeps the data's sizes: TRIAL has 4 levels there, coded 1 1 2 2 down to the 2
  // analysis levels.
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{2, 2, 4}));
  EXPECT_EQ(Texts(m.LayoutNames), (Strings{"DV          ", "BLOCK       ", "TRIAL       "}));
  // WithinCodes is indexed by layout dimension: 1 is the DV dimension and 3 is TRIAL. A code list
  // starts with kCodeList, followed by one code per level; BLOCK has no codes.
  EXPECT_EQ(Ints(m.WithinCodes[1]), (IntVec{kCodeList, 2, 1}));
  EXPECT_FALSE(m.WithinCodes[2].Valid());
  EXPECT_EQ(Ints(m.WithinCodes[3]), (IntVec{kCodeList, 1, 1, 2, 2}));
}

TEST(ReadDesignFull, AnovaDefinitionNamesTheFactorsOfTheAnalysis) {
  DesignModel m = WithHeader(3, 6, 1);
  auto cap = ReadFixture("design_full_anova_definition.LGF", m);
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  EXPECT_FALSE(m.ByGroupOn);  // a grouping line without ":"
  EXPECT_EQ(m.NWithin, 2);
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"TRIAL       ", "BLOCK       ", "GROUP       "}));
  // The ANOVA definition supplies the analysis factors, while LayoutSizes still describes the
  // data's dimensions.
  EXPECT_EQ(Ints(m.FactorLevels), (IntVec{3, 2, 3}));
  EXPECT_EQ(m.NGroupCells, 3);
  EXPECT_FALSE(m.WithinCodesOn);
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{1, 3, 2}));
  EXPECT_EQ(Texts(m.DVNames), (Strings{"SCORE       "}));
  EXPECT_FALSE(m.TransformOn);
}

TEST(ReadDesignFull, OneLevelFactorsAreLeftOut) {
  DesignModel m = WithHeader(2, 3, 1);
  auto cap = ReadFixture("design_full_one_level_factors.LGF", m);
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  EXPECT_EQ(m.NFactors, 2);
  EXPECT_EQ(m.NWithin, 1);
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"TRIAL       ", "AGE         "}));
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{1, 3}));

  // All within factors of one level: no within factor, a layout of the DVs.
  DesignModel flat = WithHeader(2, 1, 2);
  // The lines are: first line, 1 between factor, G with 2 levels, a grouping line without ':', 1
  // within factor, T with 1 level, the DV line, DVs A and B, and the separator. T is dropped,
  // leaving G as the only factor.
  ASSERT_EQ(ReadText(Lines({"D", "1", "G 2", "x", "1", "T 1", "DV", "A", "B", "-"}), flat).code, -1);
  EXPECT_EQ(flat.NWithin, 0);
  EXPECT_EQ(flat.NFactors, 1);
  EXPECT_EQ(flat.LayoutDims, 1);
  EXPECT_EQ(Ints(flat.LayoutSizes), (IntVec{2}));
}

TEST(ReadDesignFull, AnyLineAfterTheSeparatorStartsADefinition) {
  const Strings base = {"D", "1", "G 2", "ByGroup: 0", "1", "T 3", "DV", "A", "-"};
  DesignModel none = WithHeader(2, 3, 1);
  ASSERT_EQ(ReadText(Lines(base), none).code, -1);
  EXPECT_EQ(none.NFactors, 2);
  // An empty line: its counts then read as 0 at the end of the file.
  DesignModel empty = WithHeader(2, 3, 1);
  // An empty line after the separator starts a definition whose counts read as 0. That gives no
  // factors, and NGroupCells 1 as the empty product.
  ASSERT_EQ(ReadText(Lines(base) + "\r\n", empty).code, -1);
  EXPECT_EQ(empty.NFactors, 0);
  EXPECT_EQ(empty.NWithin, 0);
  EXPECT_EQ(empty.NGroupCells, 1);
  // The separator line is the last line, without a line end: no definition.
  DesignModel lastLine = WithHeader(2, 3, 1);
  std::string text = Lines(base);
  // Removing the last CRLF leaves the separator as the final line with no line end.
  text.resize(text.size() - 2);
  ASSERT_EQ(ReadText(text, lastLine).code, -1);
  EXPECT_EQ(lastLine.NFactors, 2);
}

TEST(SplitBy, CountsEveryPartAndStoresOnlyWhatFits) {
  struct Case {
    std::string text;
    Strings parts;
  };
  // A doubled separator gives an empty part; a leading separator adds an empty part but a trailing
  // one does not; a lone blank gives one empty part; parts are cut at 80 characters.
  const std::vector<Case> cases = {
      {"", {}},         {"1", {"1"}},         {"1 2 3", {"1", "2", "3"}}, {"1  2", {"1", "", "2"}},
      {"1 2 ", {"1", "2"}}, {" 1", {"", "1"}}, {" ", {""}},               {std::string(90, 'a'), {std::string(80, 'a')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    Str80Array parts;
    ASSERT_TRUE(Str80ArAlloc(parts, 5));
    int n = SplitBy(c.text, parts, ' ');
    ASSERT_EQ(n, static_cast<int>(c.parts.size()));
    for (int i = 1; i <= n; ++i) EXPECT_EQ(parts[i], c.parts[static_cast<size_t>(i - 1)]);
  }
  Str80Array two;
  ASSERT_TRUE(Str80ArAlloc(two, 2));
  // The count covers all 4 parts even though the array holds only the first 2.
  EXPECT_EQ(SplitBy("a b c d", two, ' '), 4);
  EXPECT_EQ(Texts(two), (Strings{"a", "b"}));
}

// A DV line of a one-DV design: the transformation it gives and the console.
TEST(ReadDesignFull, DvLinesAndTransformationNames) {
  struct Case {
    std::string line;
    bool on;
    int code;
    std::string name;
    std::string console;
  };
  // A transformation field needs more than 3 characters, and matching ignores case and trailing
  // text: "lnx2" is LnX. A numeric field is taken as the code itself, so a field that fails as a
  // number warns and gives code 0 with TransformOn still set. A line with no blank is entirely the
  // DV name.
  const std::vector<Case> cases = {
      {"RT LNX", false, 0, "RT",
       "WARNING: the transformation \"LNX\" of DV RT is ignored: a transformation needs more than 3 characters "
       "(add a trailing blank, as in \"LNX \", or write a longer name).\n"},
      {"RT LNX ", true, kTransLnX, "RT", ""},
      {"RT lnx2", true, kTransLnX, "RT", ""},
      {"RT 10", false, 0, "RT",
       "WARNING: the transformation \"10\" of DV RT is ignored: a transformation needs more than 3 characters "
       "(add a trailing blank, as in \"10 \", or write a longer name).\n"},
      {"RT   ", false, 0, "RT", ""},  // blanks alone are no transformation
      {"RT 1000", true, 1000, "RT", ""},
      {"RT -10 ", true, 0, "RT",  // the trailing blank spoils the number
       "WARNING: Unkown transformation name - NO transformation assumed.\nDSTR IS: -10 \n"},
      {"RT  -10", true, -10, "RT", ""},
      {"RT LNSQRX", true, kTransLnSqrX, "RT", ""},
      {"RT sqrt(x+.5)", true, kTransSqrtXHalf, "RT", ""},
      {"RT Ln(x+1)", true, kTransLnXPlus1, "RT", ""},
      {"RT 1div(x+1) of it", true, kTransInvXPlus1, "RT", ""},
      {"RT ARCSIN(PC)", true, kTransArcsinPc, "RT", ""},
      {"RT none at all", true, kTransNone, "RT", ""},
      {"RT SQUARE", true, 0, "RT",
       "WARNING: Unkown transformation name - NO transformation assumed.\nDSTR IS: SQUARE\n"},
      {"REACTIONTIMEINMS", false, 0, "REACTIONTIMEINMS", ""},
      {"", false, 0, "            ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    DesignModel m = WithHeader(1, 1, 1);
    // The lines are: first line, 0 between factors, the grouping line, 0 within factors, the DV
    // line, the case's DV line, and the separator.
    auto cap = ReadText(Lines({"D", "0", "ByGroup: 0", "0", "DV", c.line, "-"}), m);
    ASSERT_EQ(cap.code, -1) << cap.out;
    EXPECT_EQ(cap.out, c.console);
    EXPECT_EQ(m.TransformOn, c.on);
    if (m.TransformOn) {
      EXPECT_EQ(Ints(m.DVTransform), (IntVec{c.code}));
    }
    // Names shorter than 12 characters are padded to 12 with blanks; longer names are kept as
    // given.
    EXPECT_EQ(m.DVNames[1], c.name.size() < 12 ? c.name + std::string(12 - c.name.size(), ' ') : c.name);
  }
}

// One between factor line (NGroups 2): levels, codes and the group map.
TEST(ReadDesignFull, BetweenFactorLinesWithAndWithoutCodes) {
  struct Case {
    std::string line;
    bool codesOn;
    IntVec map;
    int analysisLevels;
  };
  // Codes need at least two fields after the levels. When codes merge all groups into one, or drop
  // one of two, the factor is left with one level and leaves the analysis.
  const std::vector<Case> cases = {
      {"SEX 2", false, {}, 2},
      {"SEX 2 2 1", true, {2, 1}, 2},
      {"SEX 2 1", false, {}, 2},          // one code and no blank after it: no codes
      {"SEX 2 1 1", true, {1, 1}, 1},     // both groups merged: a one-level factor
      {"SEX 2 0 1", true, {0, 1}, 1},     // group 1 dropped
      {"SEX +2 $2 $1", true, {2, 1}, 2},  // signs and hexadecimal fields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    DesignModel m = WithHeader(2, 1, 1);
    auto cap = ReadText(Lines({"D", "1", c.line, "ByGroup: 0", "0", "DV", "A", "-"}), m);
    ASSERT_EQ(cap.code, -1) << cap.out;
    EXPECT_EQ(m.GroupCodesOn, c.codesOn);
    if (c.codesOn) {
      EXPECT_EQ(Ints(m.GroupMap), c.map);
    }
    // A factor enters the analysis only with 2 or more levels; with none, NGroupCells is the empty
    // product 1.
    EXPECT_EQ(m.NFactors, c.analysisLevels >= 2 ? 1 : 0);
    EXPECT_EQ(m.NGroupCells, c.analysisLevels >= 2 ? c.analysisLevels : 1);
  }
}

TEST(ReadDesignFull, GroupingLine) {
  struct Case {
    std::string line;
    bool on;
    int byGroup;
  };
  // The integer after the first ":", blanks before it skipped; a line
  // without ":" and without a number means 0 (numbers there: ErrorMessages).
  const std::vector<Case> cases = {
      {"ByGroup: 0", false, 0},    {"ByGroup: 12", true, 12},  {"ByGroup: -3", false, -3},
      {"ByGroup:12", true, 12},    {"ByGroup :12", true, 12},  {"ByGroup:  12", true, 12},
      {"x:  9", true, 9},          {"ByGroup: $A", true, 10},  {"anything without colon", false, 0},
      {"", false, 0},              {"ByGroup", false, 0},      {"No grouping: 0", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    DesignModel m = WithHeader(1, 1, 1);
    auto cap = ReadText(Lines({"D", "0", c.line, "0", "DV", "A", "-"}), m);
    ASSERT_EQ(cap.code, -1) << cap.out;
    EXPECT_EQ(m.ByGroupOn, c.on);
    EXPECT_EQ(m.ByGroup, c.byGroup);
  }
}

// Between factors in file order: level field and codes (empty: none).
using FactorGiven = std::pair<int, IntVec>;

// Builds a 1-based DataFactor table from (levels, codes) pairs; an empty code list leaves HasCodes
// false.
DynArray<DataFactor> Factors(const std::vector<FactorGiven>& given) {
  DynArray<DataFactor> t;
  EXPECT_TRUE(PtrArAlloc(t, static_cast<long long>(given.size())));
  for (size_t i = 0; i < given.size(); ++i) {
    DataFactor& f = t[static_cast<long long>(i) + 1];
    f.Levels = given[i].first;
    f.HasCodes = !given[i].second.empty();
    if (f.HasCodes) {
      EXPECT_TRUE(IntArAlloc(f.Codes, f.Levels));
      for (int l = 1; l <= f.Levels; ++l) f.Codes[l] = given[i].second[static_cast<size_t>(l - 1)];
    }
  }
  return t;
}

TEST(BuildGroupMap, MixedRadixNumberOfTheCodes) {
  struct Case {
    const char* name;
    std::vector<FactorGiven> factors;
    int nGroups;
    IntVec map;
  };
  // The first factor in file order is the slowest digit, and each radix is the factor's largest
  // code. In the first case, SEX code 2 with AGE code 1 gives (2 - 1) x 2 + 1 = 3. A code of 0 or
  // below maps the whole group to 0.
  const std::vector<Case> cases = {
      {"SEX 1 2 / AGE 1 1 2", {{2, {1, 2}}, {3, {1, 1, 2}}}, 6, {1, 1, 2, 3, 3, 4}},
      {"uncoded factor counts as 1..levels", {{2, {}}, {3, {3, 2, 1}}}, 6, {3, 2, 1, 6, 5, 4}},
      {"three factors", {{2, {2, 1}}, {2, {}}, {2, {1, 2}}}, 8, {5, 6, 7, 8, 1, 2, 3, 4}},
      {"code 0 drops the group", {{2, {1, 2}}, {2, {0, 1}}}, 4, {0, 1, 0, 2}},
      {"negative code drops the group", {{3, {1, -1, 2}}}, 3, {1, 0, 2}},
      // The map has one entry per group the design describes, whatever the
      // data file holds; the consistency check compares the two counts.
      {"fewer groups described than the data holds", {{2, {2, 1}}}, 4, {2, 1}},
      {"more groups described than the data holds", {{2, {}}, {3, {1, 2, 3}}}, 4, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesignModel m = WithHeader(c.nGroups, 1, 1);
    auto t = Factors(c.factors);
    // The last argument is the number of factors in the table.
    BuildGroupMap(m, t, static_cast<int>(c.factors.size()));
    EXPECT_EQ(Ints(m.GroupMap), c.map);
  }
}

TEST(ReadDesignFull, DvCodesStoreNamesUnderPositiveCodesOnly) {
  DesignModel m = WithHeader(1, 1, 3);
  // Three data DVs coded 2, 0 and -2 give NDV 2. Only A, with positive code 2, is stored, as DV 2,
  // leaving DV 1's name blank. Transformations stay at data positions, so B's SQRTX is at position
  // 2.
  auto cap = ReadText(Lines({"D", "0", "ByGroup: 0", "0", "DV 2 0 -2", "A", "B SQRTX", "C", "-"}), m);
  ASSERT_EQ(cap.code, -1) << cap.out;
  EXPECT_EQ(m.NDV, 2);
  EXPECT_EQ(Texts(m.DVNames), (Strings{"            ", "A           "}));
  EXPECT_EQ(Ints(m.DVTransform), (IntVec{0, kTransSqrtX, 0}));
  EXPECT_EQ(Ints(m.WithinCodes[1]), (IntVec{kCodeList, 2, 0, -2}));
  EXPECT_EQ(m.LayoutDims, 1);
  // "DV " with nothing after the blank has no codes.
  DesignModel plain = WithHeader(1, 1, 1);
  // "DV " with nothing after the blank gives no codes.
  ASSERT_EQ(ReadText(Lines({"D", "0", "ByGroup: 0", "0", "DV ", "A", "-"}), plain).code, -1);
  EXPECT_FALSE(plain.WithinCodesOn);
}

TEST(ReadDesignFull, NamesKeepTheirLengthAndAreCutAt80) {
  const std::string longName(100, 'N');
  DesignModel m = WithHeader(2, 1, 1);
  // A factor name longer than 12 characters stays unpadded, and a 100-character DV name is cut to
  // its first 80.
  ASSERT_EQ(ReadText(Lines({"D", "1", "AGEGROUPSOFTHESTUDY 2", "x", "0", "DV", longName, "-"}), m).code, -1);
  EXPECT_EQ(m.FactorNames[1], "AGEGROUPSOFTHESTUDY");
  EXPECT_EQ(m.DVNames[1], std::string(80, 'N'));
}

// Each error: one line on the console, exit code 1, nothing else.
TEST(ReadDesignFull, ErrorMessages) {
  // Header 4 3 2; lines: 0 D, 1 NB, 2-3 between, 4 grouping, 5 NW, 6 within,
  // 7 DV line, 8-9 DV lines, 10 separator.
  const Strings base = {"D",  "2", "SEX 2", "AGE 2", "ByGroup: 0", "1", "TRIAL 3", "DV", "RT LN(X+1)", "ERRORS NONE",
                        "-"};
  struct Case {
    size_t line;
    std::string replacement;
    Strings appended;
    std::string message;
  };
  const std::vector<Case> cases = {
      {3, "AGE  2", {}, "ERROR: In str to num on levels for between factor - AGE"},
      {3, "AGE", {}, "ERROR: In str to num on levels for between factor - AGE"},
      {3, "AGE 2x", {}, "ERROR: In str to num on levels for between factor - AGE"},
      {3, "AGE 40000", {}, "ERROR: In str to num on levels for between factor - AGE"},
      {2, "SEX 2 1 2 3", {}, "ERROR: Wrong number of group translation codes for factor - SEX"},
      {2, "SEX 2 1 ", {}, "ERROR: Wrong number of group translation codes for factor - SEX"},
      {2, "SEX 2 1  2", {}, "ERROR: Wrong number of group translation codes for factor - SEX"},
      {2, "SEX 2 1 x", {}, "ERROR: In str to num on group translation codes for factor - SEX"},
      {4, "ByGroup: x", {}, "ERROR: In str to num for ByGroup."},
      {4, "ByGroup:=5", {}, "ERROR: In str to num for ByGroup."},
      {4, "ByGroup:", {}, "ERROR: In str to num for ByGroup."},
      {4, "ByGroup 5", {},
       "ERROR: The grouping line \"ByGroup 5\" holds a number but no \":\"; write it as \"ByGroup: 5\"."},
      {4, "ByGroup = 10", {},
       "ERROR: The grouping line \"ByGroup = 10\" holds a number but no \":\"; write it as \"ByGroup: 10\"."},
      {4, "ByGroup: 5 ", {}, "ERROR: In str to num for ByGroup."},
      {6, "TRIAL three", {}, "ERROR: In str to num on levels for within factor - TRIAL"},
      {6, "TRIAL 3 1 2", {}, "ERROR: Wrong number of Within Ss translation codes for factor - TRIAL"},
      {6, "TRIAL 3 1 2 z", {}, "ERROR: In str to num on Within Ss translation codes for factor - TRIAL"},
      {7, "DV 1", {}, "ERROR: Wrong number of DV translation codes."},
      {7, "DV 1 2 1", {}, "ERROR: Wrong number of DV translation codes."},
      {7, "DV 1 q", {}, "ERROR: In str to num on DV translation codes."},
      {10, "-", {"1", "G x"}, "ERROR: In str to num on levels for Between factor - G"},
      {10, "-", {"0", "1", "T 2x"}, "ERROR: In str to num on levels for within factor - T"},
      // Counts that no design can have.
      {1, "-1", {}, "ERROR: Number of between factors must be at least 0 (found -1)."},
      {5, "-1", {}, "ERROR: Number of within factors must lie between 0 and 49 (found -1)."},
      {5, "50", {}, "ERROR: Number of within factors must lie between 0 and 49 (found 50)."},
      {3, "AGE 0", {}, "ERROR: Number of levels must be at least 1 for between factor - AGE"},
      {6, "TRIAL -3", {}, "ERROR: Number of levels must be at least 1 for within factor - TRIAL"},
      {10, "-", {"-1"}, "ERROR: Number of between factors in the ANOVA definition must be at least 0 (found -1)."},
      {10, "-", {"0", "50"},
       "ERROR: Number of within factors in the ANOVA definition must lie between 0 and 49 (found 50)."},
      {10, "-", {"1", "G 0"}, "ERROR: Number of levels must be at least 1 for between factor - G"},
      {7, "DV 0 0", {}, "ERROR: Number of DVs must lie between 1 and 50."},
      {7, "DV -1 -2", {}, "ERROR: Number of DVs must lie between 1 and 50."},
      // Translation codes that would address a level outside their dimension.
      {7, "DV 3 1", {}, "ERROR: translation code 3 out of range for a dimension of 2 levels."},
      {7, "DV 1 -3", {}, "ERROR: translation code -3 out of range for a dimension of 2 levels."},
      {6, "TRIAL 3 1 4 2", {}, "ERROR: translation code 4 out of range for a dimension of 3 levels."},
      {6, "TRIAL 3 1 -5 2", {}, "ERROR: translation code -5 out of range for a dimension of 3 levels."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + " <- [" + c.replacement + "]");
    Strings lines = base;
    lines[c.line] = c.replacement;
    lines.insert(lines.end(), c.appended.begin(), c.appended.end());
    DesignModel m = WithHeader(4, 3, 2);
    auto cap = ReadText(Lines(lines), m);
    // Every design error stops with code 1 and its one line on standard output, with standard
    // error empty.
    EXPECT_EQ(cap.code, 1);
    EXPECT_EQ(cap.out, c.message + "\n");
    EXPECT_EQ(cap.err, "");
  }
  // Too many DVs without codes.
  DesignModel wide = WithHeader(4, 3, 51);
  auto cap = ReadText(Lines(base), wide);
  EXPECT_EQ(cap.code, 1);
  EXPECT_EQ(cap.out, "ERROR: Number of DVs must lie between 1 and 50.\n");
}

TEST(ReadDesignFull, CountLineThatIsNoNumberIsRunTimeError106) {
  DesignModel m = WithHeader(4, 3, 2);
  auto cap = ReadText(Lines({"D", "two", "SEX 2"}), m);
  EXPECT_EQ(cap.code, 106);
  EXPECT_EQ(cap.err, "QuorvB: TEST.LGF line 2: invalid number \"two\" (run-time error 106)\n");
}

}  // namespace
