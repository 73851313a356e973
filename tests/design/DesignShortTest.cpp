// The short form of the design file: the documented example and a fixture
// with every table read field by field, flags, names, translation records
// and the counts that stop the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(ReadDesignShort, DocumentedExample) {
  // WithHeader sets the data file's header as groups, lines and values per line, here 2, 3 and 2.
  DesignModel m = WithHeader(2, 3, 2);
  auto cap = ReadFixture("design_short_example.LGF", m);
  // Code -1 marks a design that was read. Streaming out and err makes a failed assertion show what
  // the reader printed.
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  EXPECT_EQ(cap.out, "");
  EXPECT_EQ(m.NDV, 2);
  EXPECT_EQ(m.FirstDV, 1);
  EXPECT_EQ(m.LastDV, 2);
  EXPECT_EQ(Texts(m.DVNames), (Strings{"RT", "ERRORS"}));
  EXPECT_EQ(m.NFactors, 2);
  EXPECT_EQ(m.NWithin, 1);
  // Factor names come back with the within factors first and are padded with blanks to twelve
  // characters, while DV names keep their own length.
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"TRIAL       ", "GROUP       "}));
  EXPECT_EQ(Ints(m.FactorLevels), (IntVec{3, 2}));
  EXPECT_EQ(m.NGroupCells, 2);
  EXPECT_FALSE(m.ByGroupOn);
  EXPECT_FALSE(m.TransformOn);
  EXPECT_FALSE(m.GroupCodesOn);
  EXPECT_FALSE(m.WithinCodesOn);
  EXPECT_FALSE(m.PostTransformOn);
  EXPECT_EQ(m.LayoutDims, 2);
  // Without a layout block, the layout is a DV dimension of NDV levels followed by the within
  // factor's levels, here {2, 3}.
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{2, 3}));
  EXPECT_EQ(Texts(m.LayoutNames), (Strings{"DV          ", "TRIAL       "}));
}

TEST(ReadDesignShort, EveryTable) {
  DesignModel m = WithHeader(2, 3, 2);
  CommentStore comments;
  auto cap = ReadFixture("design_short_layout_records.LGF", m, &comments);
  ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
  // The fixture's one comment line lands in the store passed as the third argument.
  EXPECT_EQ(comments.NCommentLines, 1);
  EXPECT_TRUE(m.ByGroupOn);
  EXPECT_EQ(m.ByGroup, 4);
  EXPECT_EQ(Texts(m.DVNames), (Strings{"RT difference", "ERRORS"}));
  ASSERT_TRUE(m.TransformOn);
  // There is one transformation code per DV, in DV order, and the second DV carries none.
  EXPECT_EQ(Ints(m.DVTransform), (IntVec{kTransLnX, kTransNone}));
  ASSERT_TRUE(m.GroupCodesOn);
  // GroupMap holds one entry per data group; here group 1 goes to 2 and group 2 to 1.
  EXPECT_EQ(Ints(m.GroupMap), (IntVec{2, 1}));
  ASSERT_TRUE(m.WithinCodesOn);
  EXPECT_EQ(m.LayoutDims, 2);
  EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{2, 3}));
  EXPECT_EQ(Texts(m.LayoutNames), (Strings{"DV          ", "LINE        "}));
  // WithinCodes is indexed by layout dimension from 1, and dimension 1 is the DV dimension. A
  // kind-1 record is its marker followed by one code per level, here 2 then 1.
  EXPECT_EQ(Ints(m.WithinCodes[1]), (IntVec{kCodeList, 2, 1}));
  // A kind-2 record is its marker, the number of levels, then per level a pair count and that many
  // (code, coefficient) pairs: level 1 takes (1, 1), level 2 takes (2, 1), and level 3 takes (3,
  // 1) and (1, -1).
  EXPECT_EQ(Ints(m.WithinCodes[2]), (IntVec{kPairList, 3, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1, -1}));
  ASSERT_TRUE(m.PostTransformOn);
  EXPECT_EQ(Ints(m.DVPostTransform), (IntVec{0, -5}));
}

// The lines of a short design with one DV, factors G (between, 2) and T
// (within, 3); `tail` follows the factor levels (the four flag lines and their tables).
std::string ShortDesign(const Strings& tail, const std::string& groupingFlag = "F") {
  // The lines are the title, two flags, the grouping flag and four "-" lines. A grouping flag of
  // "T" adds the ByGroup line "3" after them.
  Strings lines = {"Title", "T", "T", groupingFlag, "-", "-", "-", "-"};
  if (groupingFlag == "T") lines.push_back("3");
  // These lines give one DV named SCORE and two factors, one of them within, named G then T, with
  // 2 and 3 levels. That matches WithHeader(2, 3, 1) in the tests that use it.
  Strings rest = {"1", "SCORE", "2", "1", "G", "T", "2", "3"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  lines.insert(lines.end(), tail.begin(), tail.end());
  return Lines(lines);
}

TEST(ReadDesignShort, FlagsAreExactAndCaseSensitive) {
  struct Case {
    const char* name;
    std::string text;
    bool byGroup, transform, groupCodes, withinCodes, post;
  };
  // None of these cases reads a layout block, so LayoutSizes stays at the default {1, 3}. In the
  // "Yes" case, "4" is the one DV's transformation line. In the post case, "5" follows a post flag
  // that reads nothing without the layout block.
  const std::vector<Case> cases = {
      {"lower-case flags count as not set", ShortDesign({"y", "y", "y", "y"}, "t"), false, false, false, false, false},
      {"T turns blocks on", ShortDesign({"N", "N", "N", "N"}, "T"), true, false, false, false, false},
      {"Yes counts by its first character", ShortDesign({"Yes", "4", "N", "N", "N"}), false, true, false, false, false},
      {"post without layout reads no codes", ShortDesign({"N", "N", "N", "Y", "5"}), false, false, false, false, false},
      {"nothing after the levels", ShortDesign({}), false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesignModel m = WithHeader(2, 3, 1);
    auto cap = ReadText(c.text, m);
    ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
    EXPECT_EQ(m.ByGroupOn, c.byGroup);
    if (c.byGroup) {
      // The 3 is the ByGroup line that ShortDesign inserts for a "T" grouping flag.
      EXPECT_EQ(m.ByGroup, 3);
    }
    EXPECT_EQ(m.TransformOn, c.transform);
    EXPECT_EQ(m.GroupCodesOn, c.groupCodes);
    EXPECT_EQ(m.WithinCodesOn, c.withinCodes);
    EXPECT_EQ(m.PostTransformOn, c.post);
    EXPECT_EQ(Ints(m.LayoutSizes), (IntVec{1, 3}));
  }
}

TEST(ReadDesignShort, FactorNamesAreCutOrPaddedToTwelve) {
  DesignModel m = WithHeader(2, 3, 1);
  // "GROUPS OF THE STUDY" has 19 characters and is cut to its first 12. The 29-character DV name
  // is kept whole.
  std::string text = Lines({"Title", "F", "F", "F", "-", "-", "-", "-", "1", "a DV name of more than twelve", "2", "1",
                            "GROUPS OF THE STUDY", "TRIAL", "2", "3"});
  ASSERT_EQ(ReadText(text, m).code, -1);
  // TRIAL comes first although the file names the between factor first, since within factors lead.
  EXPECT_EQ(Texts(m.FactorNames), (Strings{"TRIAL       ", "GROUPS OF TH"}));
  EXPECT_EQ(Texts(m.DVNames), (Strings{"a DV name of more than twelve"}));
}

TEST(ReadDesignShort, LayoutRecords) {
  struct Case {
    const char* name;
    Strings layout;  // after the "Y" of the layout flag
    IntVec sizes;
    std::vector<IntVec> records;  // per dimension; empty: none
  };
  // A layout starts with "Y", which keeps the default dimensions and reads only their new sizes,
  // or "N", which reads a count of data dimensions and then their names and sizes, last dimension
  // first. Per dimension, a kind line of 1 or 2 starts a record, and "N" leaves that dimension
  // without one. In the kind-2 case, level 1 has the pair (1, 4) and level 2 has (2, 5) and (3,
  // -6).
  const std::vector<Case> cases = {
      {"default layout with its sizes given anew", {"Y", "6", "N", "K", "1", "1", "2", "2", "3", "3"}, {1, 6},
       {{}, {kCodeList, 1, 1, 2, 2, 3, 3}}},
      {"kind 1 reverses three levels", {"N", "1", "TRIAL", "3", "N", "1", "3", "2", "1"}, {1, 3},
       {{}, {kCodeList, 3, 2, 1}}},
      {"kind 2: 1 pair, then 2 pairs", {"N", "1", "TRIAL", "3", "N", "2", "2", "1", "1", "4", "2", "2", "5", "3", "-6"},
       {1, 3}, {{}, {kPairList, 2, 1, 1, 4, 2, 2, 5, 3, -6}}},
      {"two data dimensions, named last first", {"N", "2", "BLOCK", "TRIAL", "2", "3", "N", "N", "2", "1", "0", "-"},
       {1, 3, 2}, {{}, {}, {kPairList, 1, 0}}},
      {"no data dimension", {"N", "0", "N"}, {1}, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The transformation and group-map flags are off, and the layout flag "Y" opens the block.
    Strings tail = {"N", "N", "Y"};
    tail.insert(tail.end(), c.layout.begin(), c.layout.end());
    DesignModel m = WithHeader(2, 3, 1);
    auto cap = ReadText(ShortDesign(tail), m);
    ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
    ASSERT_TRUE(m.WithinCodesOn);
    EXPECT_EQ(Ints(m.LayoutSizes), c.sizes);
    // The DV dimension keeps its name under either layout form.
    EXPECT_EQ(m.LayoutNames[1], "DV          ");
    for (size_t k = 0; k < c.records.size(); ++k) {
      // Entry k of the case describes dimension k + 1, because WithinCodes counts from 1. A
      // dimension without a record holds an array that is not Valid.
      const IntArray& rec = m.WithinCodes[static_cast<long long>(k) + 1];
      EXPECT_EQ(rec.Valid(), !c.records[k].empty()) << "dimension " << k + 1;
      if (rec.Valid()) {
        EXPECT_EQ(Ints(rec), c.records[k]) << "dimension " << k + 1;
      }
    }
  }
}

TEST(ReadDesignShort, KindTwoRecordOfAtMost300Values) {
  // (levels, pair counts): 2, c, then per level n and n pairs.
  struct Case {
    IntVec pairCounts;
    long long values;  // 0: too long
  };
  // The count includes the kind marker and the level count. For {148, 0} it is 1 + 1 + (1 + 2·148)
  // + (1 + 0) = 300, the limit. {149} gives 1 + 1 + 1 + 298 = 301, and {147} gives 297.
  const std::vector<Case> cases = {{{148, 0}, 300}, {{149}, 0}, {{147}, 297}};
  for (const auto& c : cases) {
    // Dimension 1 gets "N" and dimension 2 gets a kind-2 record whose level count is the number of
    // pair counts. Every pair is code 3 with coefficient -1.
    Strings tail = {"N", "N", "Y", "N", "1", "TRIAL", "3", "N", "2", std::to_string(c.pairCounts.size())};
    for (int n : c.pairCounts) {
      tail.push_back(std::to_string(n));
      for (int i = 0; i < n; ++i) {
        tail.push_back("3");
        tail.push_back("-1");
      }
    }
    DesignModel m = WithHeader(2, 3, 1);
    auto cap = ReadText(ShortDesign(tail), m);
    if (c.values > 0) {
      ASSERT_EQ(cap.code, -1) << cap.out;
      // Count covers the whole record of dimension 2, the TRIAL dimension.
      EXPECT_EQ(m.WithinCodes[2].Count(), c.values);
    } else {
      EXPECT_EQ(cap.code, 1);
      EXPECT_EQ(cap.out, "ERROR: translation record longer than 300 values.\n");
    }
  }
}

TEST(ReadDesignShort, ErrorMessages) {
  // These are eight header lines ending in CR LF with no flag set, so the DV count is read next.
  const std::string head = "Title\r\nF\r\nF\r\nF\r\n-\r\n-\r\n-\r\n-\r\n";
  // There are two factors, one of them within, named GROUP and TRIAL, and their level lines follow
  // in that order.
  const std::string factors = "2\r\n1\r\nGROUP\r\nTRIAL\r\n";
  struct Case {
    std::string text;
    std::string message;
  };
  // This wraps layout lines after the transformation and group-map flags "N" and the layout flag
  // "Y".
  const auto layout = [&](const Strings& l) {
    Strings tail = {"N", "N", "Y"};
    tail.insert(tail.end(), l.begin(), l.end());
    return ShortDesign(tail);
  };
  // An empty file, or one that stops before its DV count, gets the same message as a count outside
  // 1 to 50. A missing level line for TRIAL is reported as too few levels. A pair list of 300
  // levels is refused with no pairs following, because 1 + 1 + 300 already passes 300.
  const std::vector<Case> cases = {
      {head + "0\r\n", "ERROR: Number of DVs must lie between 1 and 50."},
      {head + "51\r\n", "ERROR: Number of DVs must lie between 1 and 50."},
      {head + "-1\r\n", "ERROR: Number of DVs must lie between 1 and 50."},
      {head, "ERROR: Number of DVs must lie between 1 and 50."},
      {"", "ERROR: Number of DVs must lie between 1 and 50."},
      {head + "1\r\nRT\r\n-1\r\n", "ERROR: Number of factors must be at least 0 (found -1)."},
      {head + "1\r\nRT\r\n2\r\n3\r\n", "ERROR: Number of within factors must lie between 0 and 2 (found 3)."},
      {head + "1\r\nRT\r\n2\r\n-1\r\n", "ERROR: Number of within factors must lie between 0 and 2 (found -1)."},
      {head + "1\r\nRT\r\n" + factors + "1\r\n3\r\n", "ERROR: Factor GROUP must have at least 2 levels."},
      {head + "1\r\nRT\r\n" + factors + "2\r\n", "ERROR: Factor TRIAL must have at least 2 levels."},
      {"T\r\nT\r\nT\r\nT\r\n-\r\n-\r\n-\r\n-\r\n0\r\n", "ERROR: ByGroup must be at least 1 (found 0)."},
      {layout({"N", "50"}), "ERROR: Number of within dimensions of the data must lie between 0 and 49 (found 50)."},
      {layout({"N", "-1"}), "ERROR: Number of within dimensions of the data must lie between 0 and 49 (found -1)."},
      {layout({"N", "1", "TRIAL", "0"}), "ERROR: Size of layout dimension 2 must be at least 1 (found 0)."},
      {layout({"Y", "-4"}), "ERROR: Size of layout dimension 2 must be at least 1 (found -4)."},
      {layout({"N", "1", "TRIAL", "3", "1", "2"}), "ERROR: translation code 2 out of range for a dimension of 1 levels."},
      {layout({"N", "1", "TRIAL", "3", "N", "1", "1", "-4", "2"}),
       "ERROR: translation code -4 out of range for a dimension of 3 levels."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "1", "1", "4", "1"}),
       "ERROR: translation code 4 out of range for a dimension of 3 levels."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "1", "1", "0", "1"}),
       "ERROR: translation code 0 out of range for a dimension of 3 levels."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "0"}), "ERROR: Number of levels of a pair list must be at least 1 (found 0)."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "1", "-1"}),
       "ERROR: Number of pairs of level 1 must be at least 0 (found -1)."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "301"}), "ERROR: translation record longer than 300 values."},
      {layout({"N", "1", "TRIAL", "3", "N", "2", "300"}), "ERROR: translation record longer than 300 values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    DesignModel m = WithHeader(2, 3, 1);
    auto cap = ReadText(c.text, m);
    // A stopped run ends with code 1 and prints only the message and its newline on out, leaving
    // err empty.
    EXPECT_EQ(cap.code, 1);
    EXPECT_EQ(cap.out, c.message + "\n");
    EXPECT_EQ(cap.err, "");
  }
}

}  // namespace
