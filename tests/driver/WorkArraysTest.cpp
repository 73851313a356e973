// The run's defaults, the work tables sized from the design, the check of
// the design against the data file's header, and the decimals of the means.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/driver/WorkArrays.h"
#include "tests/common/TestUtil.h"
#include "tests/common/EngineTestUtil.h"

namespace {

using enginetest::MakeDesign;

using enginetest::Ints;

// Translation records on the layout (an empty record: none).
void SetLayout(DesignModel& m, const std::vector<int>& sizes, const std::vector<std::vector<int>>& records) {
  m.WithinCodesOn = true;
  m.LayoutDims = static_cast<int>(sizes.size());
  m.LayoutSizes = Ints(sizes);
  PtrArAlloc(m.WithinCodes, 50);
  for (size_t k = 0; k < records.size(); ++k)
    if (!records[k].empty()) m.WithinCodes[static_cast<long long>(k) + 1] = Ints(records[k]);
}

TEST(CheckDesignAgainstData, Table) {
  struct Case {
    const char* what;
    DesignModel m;
    const char* reason;
  };
  std::vector<Case> cases;
  // Header [ 3 2 4]: a 3-level between factor, a 2-level within factor, 4 DVs.
  cases.push_back({"fits", MakeDesign({2, 3}, 1, 4, 3, 2, 4), ""});
  cases.push_back({"four data groups for three", MakeDesign({2, 3}, 1, 4, 4, 2, 4), "number of groups"});
  // Header [ 2 3 2]: a 2-level within factor and 2 DVs expect 4 values of 6.
  cases.push_back({"values per subject", MakeDesign({2, 2}, 1, 2, 2, 3, 2),
                   "number of data values per subject: 4 <> 6"});
  cases.push_back({"zero groups", MakeDesign({2, 2}, 1, 1, 0, 2, 1), "number of groups"});
  {
    Case c{"group map 1 1 2 2 gives two groups", MakeDesign({2, 2}, 1, 1, 4, 2, 1), ""};
    c.m.GroupCodesOn = true;
    c.m.GroupMap = Ints({1, 1, 2, 2});
    cases.push_back(std::move(c));
  }
  {
    Case c{"group map of fewer entries than data groups", MakeDesign({2, 2}, 1, 1, 4, 2, 1), "number of groups"};
    c.m.GroupCodesOn = true;
    c.m.GroupMap = Ints({1, 2});
    cases.push_back(std::move(c));
  }
  {
    Case c{"group map without a positive entry", MakeDesign({2, 2}, 1, 1, 2, 2, 1), "number of groups"};
    c.m.GroupCodesOn = true;
    c.m.GroupMap = Ints({0, -1});
    cases.push_back(std::move(c));
  }
  {
    // 2 DVs per line, 3 lines; layout 2 x 4 = 8 values, not 6.
    Case c{"layout larger than the record", MakeDesign({3}, 1, 2, 1, 3, 2), "size of the data layout: 8 <> 6"};
    SetLayout(c.m, {2, 4}, {{}, {}});
    cases.push_back(std::move(c));
  }
  {
    // 4 levels coded 1 1 2 2 feed a 2-level factor.
    Case c{"code list merging levels", MakeDesign({2}, 1, 1, 1, 4, 1), ""};
    SetLayout(c.m, {1, 4}, {{}, {1, 1, 1, 2, 2}});
    cases.push_back(std::move(c));
  }
  {
    // Codes -2 1: the largest absolute code makes two levels.
    Case c{"negative code counts by its size", MakeDesign({2}, 1, 1, 1, 2, 1), ""};
    SetLayout(c.m, {1, 2}, {{}, {1, -2, 1}});
    cases.push_back(std::move(c));
  }
  {
    // A pair list making 3 levels of 2; the design expects 2.
    Case c{"pair list", MakeDesign({2}, 1, 1, 1, 2, 1), "number of data values per subject: 2 <> 3"};
    SetLayout(c.m, {1, 2}, {{}, {2, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1}});
    cases.push_back(std::move(c));
  }
  {
    // DV codes 1 0 1: three values per line feed one DV.
    Case c{"DV codes", MakeDesign({2}, 1, 1, 1, 2, 3), ""};
    SetLayout(c.m, {3, 2}, {{1, 1, 0, 1}, {}});
    cases.push_back(std::move(c));
  }
  for (auto& c : cases) {
    EngineResults r;
    AnovaWork w;
    SetUpWorkArrays(c.m, r, w);
    EXPECT_EQ(CheckDesignAgainstData(c.m), c.reason) << c.what;
  }
}

TEST(SetUpWorkArrays, CountsAndTables) {
  // Two within factors (3, 2), one between factor (4), 3 DVs.
  DesignModel m = MakeDesign({3, 2, 4}, 2, 3, 4, 2, 9);
  EngineResults r;
  AnovaWork w;
  SetUpWorkArrays(m, r, w);
  EXPECT_EQ(m.NWithinCells, 6);
  EXPECT_EQ(m.NCells, 24);
  EXPECT_EQ(m.NGroupCells, 4);
  EXPECT_EQ(m.NWithinSources, 4);
  EXPECT_EQ(m.NSources, 8);
  EXPECT_EQ(m.NTerms, 12);
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(r.CellMeans[d].Count(), 24);
    EXPECT_EQ(r.TermMS[d].Count(), 12);
    EXPECT_EQ(r.CellMeans[d][24], 0);
    EXPECT_EQ(r.SourceEpsilon[d].Count(), 8);
  }
  EXPECT_FALSE(r.CellMeans[4].Valid());
  EXPECT_EQ(r.ErrorTermOf.Count(), 8);
  EXPECT_EQ(r.PrintThresholds.Count(), 8);
  EXPECT_EQ(w.SubjectBuffer.Count(), 18);
  EXPECT_FALSE(w.ReshapeBuffer.Valid());

  // With translation records both buffers have room for the largest
  // intermediate array: a pair list making 5 levels of 2.
  DesignModel t = MakeDesign({5}, 1, 1, 1, 2, 1);
  SetLayout(t, {1, 2}, {{}, {2, 5, 0, 0, 0, 0, 0}});
  EngineResults rt;
  AnovaWork wt;
  SetUpWorkArrays(t, rt, wt);
  EXPECT_EQ(wt.SubjectBuffer.Count(), 5);
  EXPECT_EQ(wt.ReshapeBuffer.Count(), 5);
}

TEST(SetUpWorkArrays, TableTooBigHalts) {
  // 11000 cells exceed the real allocator's 10921.
  DesignModel m = MakeDesign({110, 100}, 1, 1, 100, 110, 1);
  EngineResults r;
  AnovaWork w;
  auto got = testutil::CaptureRun([&] { SetUpWorkArrays(m, r, w); });
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(got.out.find("HALTING! -- Structure too big"), std::string::npos);
  EXPECT_NE(got.out.find("RealArAlloc"), std::string::npos);
}

TEST(InitRun, Defaults) {
  DesignModel m;
  m.ByGroupOn = true;
  m.LastDV = 7;
  DisplayTables d;
  EngineResults r;
  r.SubjectsInGroup1 = 3;
  InitRun(m, d, r);
  EXPECT_FALSE(m.ByGroupOn);
  EXPECT_EQ(m.FirstDV, 1);
  EXPECT_EQ(m.LastDV, 1);
  EXPECT_EQ(r.SubjectsInGroup1, 0);
  ASSERT_EQ(d.DVDecimals.Count(), 50);
  for (int i = 1; i <= 50; ++i) {
    EXPECT_EQ(d.DVColumnWidth[i], 8);
    EXPECT_EQ(d.MeansPerRow[i], 8);
  }
}

TEST(ComputeDVDecimals, FromTheGrandMean) {
  struct Case {
    long double grand;
    int decimals;
  } cases[] = {{-0.05L, 4}, {123.4L, 0}, {1, 2}, {0, 7},     {0.00005L, 7}, {0.0005L, 6},
               {0.005L, 5}, {0.5L, 3},   {9.99L, 2}, {99.9L, 1}, {100, 0},     {-2000, 0}};
  for (const auto& c : cases) {
    DesignModel m = MakeDesign({2, 2}, 1, 1, 2, 2, 1);
    EngineResults r;
    AnovaWork w;
    DisplayTables d;
    InitRun(m, d, r);
    SetUpWorkArrays(m, r, w);
    // Cell means whose unweighted mean is the grand mean.
    const long double offsets[] = {-1, 3, 2, -4};
    for (int cell = 1; cell <= 4; ++cell) r.CellMeans[1][cell] = c.grand + offsets[cell - 1] / 1024;
    ComputeDVDecimals(m, r, d);
    EXPECT_EQ(d.DVDecimals[1], c.decimals) << static_cast<double>(c.grand);
  }
}

}  // namespace
