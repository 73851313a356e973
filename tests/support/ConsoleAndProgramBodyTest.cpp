// The console's choice of colours, and the common main body: a help text
// that cannot be written, and memory that runs out while a stop is being
// reported.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/Console.h"
#include "support/RunProgram.h"
#include "support/Stop.h"

namespace {

TEST(Console, ColoursOnlyOnATerminalAndUnlessNoColorHasAValue) {
  struct Case {
    bool terminal;
    const char* term;
    const char* noColor;
    bool colours;
  };
  const Case cases[] = {
      {true, "xterm", nullptr, true}, {true, "xterm", "", true},   // an empty NO_COLOR turns nothing off
      {true, "xterm", "1", false},    {true, "xterm", "0", false},  // any value does
      {false, "xterm", nullptr, false}, {true, nullptr, nullptr, false},
      {true, "", nullptr, false},     {true, "dumb", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " NO_COLOR=" + (c.noColor ? c.noColor : "(unset)"));
    EXPECT_EQ(ColoursWanted(c.terminal, c.term, c.noColor), c.colours);
  }
}

// A full device is POSIX's /dev/full.
#ifndef _WIN32
int ExitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramBody, HelpAndVersionToAFullDeviceAreAWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const char* exe : {QUORVB_EXE, TALLON_EXE}) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(exe) + " " + option);
      EXPECT_EQ(ExitCodeOf(std::string("'") + exe + "' " + option + " >/dev/full 2>/dev/null"), 101);
      EXPECT_EQ(ExitCodeOf(std::string("'") + exe + "' " + option + " >/dev/null 2>/dev/null"), 0);
    }
  }
}
#endif

// The program's own report of a lack of memory, counted.
int noMemoryReports = 0;

int RunBody(const std::function<int(const std::vector<std::string>&)>& run) {
  noMemoryReports = 0;
  char name[] = "QuorvB";
  char* argv[] = {name, nullptr};
  return RunProgram("QuorvB", 1, argv,
                    {run,
                     [] {
                       ++noMemoryReports;
                       StopRun(1);
                     },
                     [] {}, [] {}});
}

TEST(ProgramBody, MemoryThatRunsOutIsReportedOnce) {
  // Out of memory in the run: the program's report, once.
  EXPECT_EQ(RunBody([](const std::vector<std::string>&) -> int { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(noMemoryReports, 1);
  // Out of memory while a stop (which has reported already) is on its way:
  // no second report, and the stop's code stands.
  EXPECT_EQ(RunBody([](const std::vector<std::string>&) -> int {
              try {
                StopRun(106);
              } catch (const RunStop&) {
                throw std::bad_alloc();
              }
            }),
            106);
  EXPECT_EQ(noMemoryReports, 0);
  // A stop in one run does not silence the next.
  EXPECT_EQ(RunBody([](const std::vector<std::string>&) -> int { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(noMemoryReports, 1);
}

}  // namespace
