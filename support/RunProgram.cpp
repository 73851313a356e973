#include "support/RunProgram.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "support/Console.h"
#include "support/Platform.h"
#include "support/Stop.h"

namespace {
constexpr size_t kReserveBytes = 64 * 1024;

int StopCodeOf(const std::function<void()>& stop) {
  try {
    stop();
  } catch (const RunStop& s) {
    return s.code;
  } catch (...) {
  }
  return 1;
}
}  // namespace

int RunProgram(const std::string& name, int argc, char** argv, const ProgramParts& parts) {
  SetProgramName(name);
  ClearStop();
  // A stop by signal removes the run's temporary files; a file-size limit
  // is a write error.
  platform::SetUpStopSignals();
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--help") {
      parts.showHelp();
    } else {
      parts.showVersion();
    }
    // A help text that could not be written (a full device) is no success.
    if (!Con().Flush()) {
      Con().ErrLn(name + ": standard output: write error (run-time error " + std::to_string(kWriteError) + ")");
      return kWriteError;
    }
    return 0;
  }
  // Memory held back for the report of a lack of memory: given back when an
  // allocation fails, so that the report itself finds memory.
  std::unique_ptr<char[]> reserve(new (std::nothrow) char[kReserveBytes]);
  int code;
  try {
    code = parts.run(args);
  } catch (const RunStop& stop) {
    code = stop.code;
  } catch (const std::bad_alloc&) {
    reserve.reset();
    // Memory that ran out while a stop was being reported: that stop has
    // reported already (once is enough), and its code stands.
    code = StopUnderWay() >= 0 ? StopUnderWay() : StopCodeOf(parts.noMemory);
  } catch (const std::exception& e) {
    Con().ErrLn(name + ": internal error: " + e.what());
    code = 1;
  }
  Con().Flush();
  return code;
}
