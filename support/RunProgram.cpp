#include "support/RunProgram.h"

#include <exception>
#include <new>

#include "support/Console.h"
#include "support/Platform.h"
#include "support/Stop.h"

namespace {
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
  // A stop by signal removes the run's temporary files; a file-size limit
  // is a write error.
  platform::SetUpStopSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    if (args[0] == "--help") {
      parts.showHelp();
    } else {
      parts.showVersion();
    }
    Con().Flush();
    return 0;
  }
  int code;
  try {
    code = parts.run(args);
  } catch (const RunStop& stop) {
    code = stop.code;
  } catch (const std::bad_alloc&) {
    code = StopCodeOf(parts.noMemory);
  } catch (const std::exception& e) {
    Con().ErrLn(name + ": internal error: " + e.what());
    code = 1;
  }
  Con().Flush();
  return code;
}
