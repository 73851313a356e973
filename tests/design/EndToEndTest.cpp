// The real program on real files: what it says when the data header or the
// design file is wrong, and that it then writes no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

struct Case {
  const char* name;
  std::string data;    // EXP1.RPT
  std::string design;  // EXP1.LGF; empty: no design file
  int code;
  std::string out;
  std::string err;
};

TEST(QuorvBDesignInput, StopsWithTheMessageAndWritesNoFile) {
  const std::string data = "* two groups of two subjects\r\n 4 3 2\r\n 1 2\r\n 3 4\r\n 5 6\r\n";
  const std::string full = testutil::ReadFile(testutil::DataPath("design/design_full_example.LGF"));
  std::string badLevels = full;
  badLevels.replace(badLevels.find("AGE 2"), 5, "AGE  2");
  const std::vector<Case> cases = {
      {"full-form error", data, badLevels, 1, "ERROR: In str to num on levels for between factor - AGE\n",
       "QuorvB: the run stopped on the design file EXP1.LGF; no results file written.\n"},
      {"short-form count", data, "X title\r\nF\r\nF\r\nF\r\n-\r\n-\r\n-\r\n-\r\n60\r\n", 1,
       "ERROR: Number of DVs must lie between 1 and 50.\n",
       "QuorvB: the run stopped on the design file EXP1.LGF; no results file written.\n"},
      {"negative header", " 4 -3 2\r\n", full, 1, "",
       "QuorvB: the header of EXP1.RPT must hold three numbers of at least 0 (found 4 -3 2).\n"},
      {"header no number", "* c\r\n 4 3 2.5\r\n", full, 106, "",
       "QuorvB: EXP1.RPT line 2: invalid number \"2.5\" (run-time error 106)\n"},
      {"design count no number", data, "D\r\n2x\r\n", 106, "",
       "QuorvB: EXP1.LGF line 2: invalid number \"2x\" (run-time error 106)\n"},
      {"no design file", data, "", 2, "", "QuorvB: EXP1.LGF: file not found (run-time error 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    testutil::WriteFile(dir.File("EXP1.RPT"), c.data);
    if (!c.design.empty()) testutil::WriteFile(dir.File("EXP1.LGF"), c.design);
    testutil::RunResult r = testutil::RunQuorvB({"EXP1"}, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    for (const char* out : {"EXP1.FPR", "EXP1.FBK", "EXP1.FER"}) EXPECT_FALSE(testutil::Exists(dir.File(out))) << out;
  }
}

}  // namespace
