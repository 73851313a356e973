// The allocators keep their exact size limits; the halts write what they
// must and stop with the right exit code.
#include <gtest/gtest.h>

#include "support/Banner.h"
#include "support/Console.h"
#include "support/DynArray.h"
#include "support/Stop.h"
#include "tests/common/TestUtil.h"

namespace {

// Each case pairs an allocator's name, as its halt message prints it, with the largest count it
// accepts and a call that allocates into an array the test owns.
struct LimitCase {
  const char* name;
  long long limit;
  std::function<bool(long long)> alloc;
};

TEST(Allocators, AcceptTheirLimitAndHaltOneAbove) {
  IntArray ia;
  RealArray ra;
  Str80Array sa;
  DynArray<IntArray> pa;
  const LimitCase cases[] = {
      {"IntArAlloc", 32766, [&](long long n) { return IntArAlloc(ia, n); }},
      {"RealArAlloc", 10921, [&](long long n) { return RealArAlloc(ra, n); }},
      {"Str80ArAlloc", 808, [&](long long n) { return Str80ArAlloc(sa, n); }},
      {"PtrArAlloc", 16382, [&](long long n) { return PtrArAlloc(pa, n); }},
  };
  for (const auto& c : cases) {
    bool ok = false;
    // A code of -1 marks a call that returned without halting.
    auto at = testutil::CaptureRun([&] { ok = c.alloc(c.limit); });
    EXPECT_EQ(at.code, -1) << c.name;
    EXPECT_TRUE(ok) << c.name;
    // Three counts must each halt with code 1: one above the limit, a negative count, and 2^40,
    // far past any limit.
    for (long long bad : {c.limit + 1, -1LL, 1LL << 40}) {
      auto above = testutil::CaptureRun([&] { c.alloc(bad); });
      EXPECT_EQ(above.code, 1) << c.name << " " << bad;
      EXPECT_EQ(above.out, std::string("HALTING! -- Structure too big\n") + c.name + "\n") << c.name;
    }
    // A count of zero is accepted, not treated as an error.
    auto zero = testutil::CaptureRun([&] { ok = c.alloc(0); });
    EXPECT_EQ(zero.code, -1) << c.name;
    EXPECT_TRUE(ok) << c.name;
  }
  // The last call on ia asked for zero elements, so it is expected to end empty.
  EXPECT_EQ(ia.Count(), 0);
}

TEST(Allocators, IndexOutsideTheTableIsAnInternalError) {
  IntArray a;
  ASSERT_TRUE(IntArAlloc(a, 3));
  // After allocating 3, index 3 is still usable, so valid indices run up to the count inclusive
  // and 4 is the first outside.
  a[3] = 7;
  EXPECT_EQ(a[3], 7);
  auto got = testutil::CaptureRun([&] { a[4] = 1; });
  EXPECT_EQ(got.code, 1);
  EXPECT_NE(got.err.find("internal error"), std::string::npos);
}

TEST(Halts, WithReasonWritesTwoLines) {
  auto got = testutil::CaptureRun([] { HaltWithReason("Cannot normalize a row of zeros."); });
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out, "Halting with error-code 1, because:\nCannot normalize a row of zeros.\n");
}

TEST(Halts, NoMemoryWritesTheErrorFileNamedFromTheArguments) {
  testutil::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string errorFile;
  } cases[] = {
      {{dir.File("EXP1")}, "EXP1.FER"},
      {{dir.File("EXP1.DAT")}, "EXP1.FER"},
      {{dir.File("EXP1"), dir.File("D2")}, "D2.FER"},
      {{dir.File("EXP1"), dir.File("D2"), dir.File("OUT")}, "OUT.FER"},
  };
  for (const auto& c : cases) {
    // The error file is named from the last argument, with any extension replaced by .FER:
    // "EXP1.DAT" gives "EXP1.FER", and with three arguments "OUT" gives "OUT.FER".
    SetErrorFileArguments(c.args);
    auto got = testutil::CaptureRun([] { HaltNoMemory(); });
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "QuorvB: run stopped; the reason is in " + dir.File(c.errorFile) + "\n");
    EXPECT_EQ(testutil::ReadFile(dir.File(c.errorFile)), "QUORV aborted due to lack of RAM.\r\n");
  }
  // Clearing the arguments keeps later tests from inheriting the last case's name.
  SetErrorFileArguments({});
}

TEST(Banner, ClosingNoticeShape) {
  Con().SetColorsEnabled(true);
  auto got = testutil::CaptureRun([] { ShowClosingNotice(); });
  // Colours are on for one capture only, so the second capture checks the plain form.
  Con().SetColorsEnabled(false);
  // Light cyan banner of three lines, then white, the notice, then reset.
  ASSERT_EQ(got.out.rfind("\x1b[96m\n", 0), 0u);
  EXPECT_NE(got.out.find("\x1b[97m\n"), std::string::npos);
  EXPECT_EQ(got.out.substr(got.out.size() - 5), "\n\x1b[0m");
  size_t lines = 0;
  for (char ch : got.out) lines += ch == '\n';
  // The 14 newlines are the 3 banner lines plus the notice's 11.
  EXPECT_EQ(lines, 3u + 11u);  // banner, then 4 empty lines and 2+2+3 text lines
  auto plain = testutil::CaptureRun([] { ShowClosingNotice(); });
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
}

}  // namespace
