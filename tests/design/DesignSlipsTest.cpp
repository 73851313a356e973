// Slips that anyone makes in a design file. Each either stops the run with a
// message that says what is wrong, or is read as the design file's rules
// say with a warning on the console, so that no transformation, factor,
// table or DV goes missing unseen. A level of the analysis that nothing
// feeds is caught after the design has been checked against the data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/driver/WorkArrays.h"
#include "tests/design/DesignTestUtil.h"

namespace {

using designtest::Lines;
using designtest::ReadText;
using designtest::WithHeader;
using Strings = std::vector<std::string>;

// The full-form example (data header [ 4 3 2]) up to its DV line, and the
// short-form example (data header [ 2 3 2]) up to its four flag lines.
const Strings kFullHead = {"D", "2", "SEX 2", "AGE 2", "ByGroup: 0", "1", "TRIAL 3", "DV"};
const Strings kShortHead = {"X design", "F", "F", "F", "-", "-", "-", "-", "2", "RT", "ERRORS",
                            "2",        "1", "GROUP", "TRIAL", "2", "3"};

Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Slip {
  const char* what;
  std::string text;
  int groups, lines, dvs;  // the data file's header
  int code;                // -1: the design is read
  std::string out;         // the console, exactly
  std::string err;
  std::function<void(const DesignModel&)> reading = {};  // how the design is read (code -1)
};

TEST(DesignSlips, StopWithTheirMessageOrWarnAndKeepTheReading) {
  const std::string dvLines2For3 =
      "ERROR: The design file has 2 DV line(s) before its separator line \"-\", but the data file has 3 value(s) "
      "per line; give one DV line per value.\n";
  const std::vector<Slip> slips = {
      // The DV lines and the values per data line.
      {"one DV line too few", Lines(Join(kFullHead, {"RT", "ERRORS", "-"})), 4, 3, 3, 1, dvLines2For3, ""},
      {"no DV line at all", Lines(Join(kFullHead, {"-"})), 4, 3, 1, 1,
       "ERROR: The design file has 0 DV line(s) before its separator line \"-\", but the data file has 1 value(s) "
       "per line; give one DV line per value.\n",
       ""},
      {"one DV line too many", Lines(Join(kFullHead, {"RT", "ERRORS", "-"})), 4, 3, 1, 1,
       "ERROR: The design file has 2 DV line(s) before its separator line \"-\", but the data file has 1 value(s) "
       "per line; give one DV line per value.\n",
       ""},
      {"two DV lines too many", Lines(Join(kFullHead, {"RT", "ERRORS", "CONF", "-"})), 4, 3, 1, 1,
       "ERROR: The design file has 3 DV line(s) before its separator line \"-\", but the data file has 1 value(s) "
       "per line; give one DV line per value.\n",
       ""},
      {"DV lines too many and no separator", Lines(Join(kFullHead, {"RT", "ERRORS", "CONF"})), 4, 3, 1, 106, "",
       "QuorvB: TEST.LGF line 11: invalid number \"CONF\"; the design file may have more DV lines than the data "
       "file has values per line (1) (run-time error 106)\n"},
      {"a separator other than \"-\" is still a separator", Lines(Join(kFullHead, {"RT", "ERRORS", "--"})), 4, 3, 2,
       -1, "", "", [](const DesignModel& m) { EXPECT_EQ(m.NDV, 2); }},
      // The transformation text.
      {"transformation of 3 characters", Lines(Join(kFullHead, {"RT lnx", "ERRORS", "-"})), 4, 3, 2, -1,
       "WARNING: the transformation \"lnx\" of DV RT is ignored: a transformation needs more than 3 characters "
       "(add a trailing blank, as in \"lnx \", or write a longer name).\n",
       "", [](const DesignModel& m) { EXPECT_FALSE(m.TransformOn); }},
      // A tab: fields are separated by single blanks.
      {"tab between a DV's name and its transformation", Lines(Join(kFullHead, {"RT\tLN(X+1)", "ERRORS", "-"})), 4,
       3, 2, -1,
       "WARNING: the design file TEST.LGF has a tab in line 9; its fields are separated by single blanks, so a tab "
       "is read as part of a name or number.\n",
       "",
       [](const DesignModel& m) {
         EXPECT_FALSE(m.TransformOn);
         EXPECT_EQ(m.DVNames[1], "RT\tLN(X+1)  ");  // the whole line, padded to 12
       }},
      {"tabs in two lines, none counted in a comment", "*\tcomment\r\n" + Lines({"D", "0", "ByGroup:\t0", "0", "DV",
                                                                                  "RT\t", "-"}),
       1, 1, 1, 1,
       "WARNING: the design file TEST.LGF has a tab in line 4 and in 1 more line(s); its fields are separated by "
       "single blanks, so a tab is read as part of a name or number.\nERROR: In str to num for ByGroup.\n",
       ""},
      // Line ends of a carriage return alone run all lines into one.
      {"carriage returns alone", "D\r0\rByGroup: 0\r0\rDV\rRT\r-\r", 1, 1, 1, 1,
       "WARNING: the lines of the design file TEST.LGF end in a carriage return alone, which ends no line here: "
       "its lines run together.\nERROR: The design file ends among its DV lines.\n",
       ""},
      // An empty line after the separator starts an ANOVA definition.
      {"empty line after the separator, then the end", Lines(Join(kFullHead, {"RT", "ERRORS", "-", ""})), 4, 3, 2,
       -1,
       "WARNING: line 12 of the design file TEST.LGF, after the separator line, is empty: it starts an ANOVA "
       "definition, whose counts are read from the lines after it (0 at the end of the file).\n",
       "", [](const DesignModel& m) { EXPECT_EQ(m.NFactors, 0); }},
      {"empty line after the separator, then a definition",
       Lines(Join(kFullHead, {"RT", "ERRORS", "-", "", "1", "G 4", "1", "T 3"})), 4, 3, 2, -1,
       "WARNING: line 12 of the design file TEST.LGF, after the separator line, is empty: it starts an ANOVA "
       "definition, whose counts are read from the lines after it (0 at the end of the file).\n",
       "", [](const DesignModel& m) { EXPECT_EQ(m.NFactors, 2); }},
      {"line of blanks after the separator, then the end", Lines(Join(kFullHead, {"RT", "ERRORS", "-", "   "})), 4,
       3, 2, -1,
       "WARNING: line 12 of the design file TEST.LGF, after the separator line, is empty: it starts an ANOVA "
       "definition, whose counts are read from the lines after it (0 at the end of the file).\n",
       "", [](const DesignModel& m) { EXPECT_EQ(m.NFactors, 0); }},
      {"a definition right after the separator", Lines(Join(kFullHead, {"RT", "ERRORS", "-", " 1", "G 4", "1", "T 3"})),
       4, 3, 2, -1, "", "", [](const DesignModel& m) { EXPECT_EQ(m.NFactors, 2); }},
      {"empty line after the separator, then a definition that stops",
       Lines(Join(kFullHead, {"RT", "ERRORS", "-", "", "1", "G x"})), 4, 3, 2, 1,
       "WARNING: line 12 of the design file TEST.LGF, after the separator line, is empty: it starts an ANOVA "
       "definition, whose counts are read from the lines after it (0 at the end of the file).\n"
       "ERROR: In str to num on levels for Between factor - G\n",
       ""},
      // Flag lines of the short form: only the upper-case letter in column 1.
      {"grouping flag in lower case", Lines({"X design", "F", "F", "t", "-", "-", "-", "-", "2", "RT", "ERRORS",
                                             "2", "1", "GROUP", "TRIAL", "2", "3", "N", "N", "N", "N"}),
       2, 3, 2, -1,
       "WARNING: line 4 of the design file TEST.LGF reads \"t\": only an upper-case T in its first column sets this "
       "flag, so it is not set.\n",
       "", [](const DesignModel& m) { EXPECT_FALSE(m.ByGroupOn); }},
      {"transformation flag in lower case", Lines(Join(kShortHead, {"yes", "N", "N", "N"})), 2, 3, 2, -1,
       "WARNING: line 18 of the design file TEST.LGF reads \"yes\": only an upper-case Y in its first column sets "
       "this flag, so it is not set.\n",
       "", [](const DesignModel& m) { EXPECT_FALSE(m.TransformOn); }},
      {"group-map flag after a blank", Lines(Join(kShortHead, {"N", " Y", "N", "N"})), 2, 3, 2, -1,
       "WARNING: line 19 of the design file TEST.LGF reads \" Y\": only an upper-case Y in its first column sets "
       "this flag, so it is not set.\n",
       "", [](const DesignModel& m) { EXPECT_FALSE(m.GroupCodesOn); }},
      {"other first characters are plainly not set", Lines(Join(kShortHead, {"N", "n", "-", "F"})), 2, 3, 2, -1, "",
       ""},
      // Lines after the last part of the short form.
      {"codes after the last part", Lines(Join(kShortHead, {"N", "N", "N", "Y", "2", "1", "", "  "})), 2, 3, 2, -1,
       "WARNING: the design file TEST.LGF has 2 non-empty line(s) after its last part, from line 22 on; they are "
       "not read.\n",
       "", [](const DesignModel& m) { EXPECT_FALSE(m.PostTransformOn); }},
      {"empty lines after the last part", Lines(Join(kShortHead, {"N", "N", "N", "N", "", " "})), 2, 3, 2, -1, "",
       ""},
      // The comment store.
      {"more than 200 comment lines", [] {
         std::string t;
         for (int i = 0; i < 201; ++i) t += "* c\r\n";
         return t + Lines(Join(kFullHead, {"RT", "ERRORS", "-"}));
       }(),
       4, 3, 2, -1, "WARNING: the design file TEST.LGF has more than 200 comment lines; only the first 200 are kept.\n",
       ""},
  };
  for (const auto& s : slips) {
    SCOPED_TRACE(s.what);
    DesignModel m = WithHeader(s.groups, s.lines, s.dvs);
    auto cap = ReadText(s.text, m);
    EXPECT_EQ(cap.code, s.code);
    EXPECT_EQ(cap.out, s.out);
    EXPECT_EQ(cap.err, s.err);
    if (cap.code == -1 && s.reading) s.reading(m);
  }
}

// Translation codes that leave a level of the analysis without data: the
// design fits the data's counts, and the check names the level.
TEST(DesignSlips, EveryLevelOfTheAnalysisIsFed) {
  struct Case {
    const char* what;
    std::string text;
    int groups, lines, dvs;
    std::string message;  // empty: every level is fed
  };
  const Strings withinHead = {"D", "0", "ByGroup: 0", "1"};
  // Short form: one DV, one within factor T of 2 levels, the layout block
  // with the default dimensions (T of 2 levels) and a pair list for T.
  auto pairList = [](const Strings& record) {
    return Lines(Join({"X", "F", "F", "F", "-", "-", "-", "-", "1", "RT", "1", "1", "T", "2", "N", "N", "Y", "Y", "2",
                       "N", "2"},
                      Join(record, {"N"})));
  };
  // Short form: one DV, between factors A (factor 2) and B (factor 1) of 2
  // levels each, a group map for four data groups.
  auto groupMap = [](const Strings& map) {
    return Lines(Join({"X", "F", "F", "F", "-", "-", "-", "-", "1", "RT", "2", "0", "A", "B", "2", "2", "N", "Y"},
                      Join(map, {"N", "N"})));
  };
  const std::vector<Case> cases = {
      {"within codes 1 0 3", Lines(Join(withinHead, {"T 3 1 0 3", "DV", "RT", "-"})), 1, 3, 1,
       "ERROR: No translation code of the design file gives level 2 of T; every level of the analysis needs data "
       "(code 0 drops a level)."},
      {"within codes 1 3 3", Lines(Join(withinHead, {"T 3 1 3 3", "DV", "RT", "-"})), 1, 3, 1,
       "ERROR: No translation code of the design file gives level 2 of T; every level of the analysis needs data "
       "(code 0 drops a level)."},
      {"within codes 1 0 2: a level dropped", Lines(Join(withinHead, {"T 3 1 0 2", "DV", "RT", "-"})), 1, 3, 1, ""},
      {"within codes 1 -2 2: subtracted also feeds", Lines(Join(withinHead, {"T 3 1 -2 2", "DV", "RT", "-"})), 1, 3,
       1, ""},
      {"DV codes 1 3 3", Lines({"D", "0", "ByGroup: 0", "0", "DVs 1 3 3", "A", "B", "C", "-"}), 1, 1, 3,
       "ERROR: No translation code of the design file gives DV 2; every level of the analysis needs data (code 0 "
       "drops a level)."},
      {"DV codes 1 3 0", Lines({"D", "0", "ByGroup: 0", "0", "DVs 1 3 0", "A", "B", "C", "-"}), 1, 1, 3,
       "ERROR: No translation code of the design file gives DV 2; every level of the analysis needs data (code 0 "
       "drops a level)."},
      {"DV codes 1 0 2", Lines({"D", "0", "ByGroup: 0", "0", "DVs 1 0 2", "A", "B", "C", "-"}), 1, 1, 3, ""},
      {"group codes 1 3", Lines({"D", "1", "SEX 2 1 3", "ByGroup: 0", "0", "DV", "RT", "-"}), 2, 1, 1,
       "ERROR: No group of the data file is translated to level 2 of SEX; every level of the analysis needs data "
       "(code 0 drops a group)."},
      {"group codes 0 1 2: a group dropped", Lines({"D", "1", "SEX 3 0 1 2", "ByGroup: 0", "0", "DV", "RT", "-"}),
       3, 1, 1, ""},
      {"pair list: level 2 without pairs", pairList({"2", "1", "1", "1", "0"}), 1, 2, 1,
       "ERROR: No pair of the design file's pair list makes level 2 of T; every level of the analysis needs data."},
      {"pair list: level 2 from a coefficient 0", pairList({"2", "1", "1", "1", "1", "2", "0"}), 1, 2, 1,
       "ERROR: No pair of the design file's pair list makes level 2 of T; every level of the analysis needs data."},
      {"pair list: every level made", pairList({"2", "1", "1", "1", "2", "1", "1", "2", "-1"}), 1, 2, 1, ""},
      {"group map: a level of B never reached", groupMap({"2", "4", "0", "4"}), 4, 1, 1,
       "ERROR: No group of the data file is translated to level 1 of B; every level of the analysis needs data "
       "(code 0 drops a group)."},
      {"group map: a combination never reached", groupMap({"1", "4", "4", "1"}), 4, 1, 1,
       "ERROR: No group of the data file is translated to group 2 of the analysis (B 2, A 1); every level of the "
       "analysis needs data (code 0 drops a group)."},
      {"group map: all four", groupMap({"4", "3", "2", "1"}), 4, 1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesignModel m = WithHeader(c.groups, c.lines, c.dvs);
    auto cap = ReadText(c.text, m);
    ASSERT_EQ(cap.code, -1) << cap.out << cap.err;
    ASSERT_EQ(CheckDesignAgainstData(m), "");
    EXPECT_EQ(CheckEveryLevelFed(m), c.message);
  }
}

}  // namespace
