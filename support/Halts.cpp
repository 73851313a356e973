// The halts and the error file of Stop.h.
#include "support/Console.h"
#include "support/FileNames.h"
#include "support/Platform.h"
#include "support/Stop.h"
#include "support/TextWriter.h"

namespace {
// A function-local static exists from its first use. It stays empty until SetErrorFileArguments
// fills it.
std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void HaltWithReason(std::string_view reason) {
  Con().WriteLn("Halting with error-code 1, because:");
  Con().WriteLn(reason);
  StopRun(1);
}

void SetErrorFileArguments(const std::vector<std::string>& args) { Args() = args; }

std::string ErrorFileName() {
  const auto& a = Args();
  // Three or more arguments use the third; fewer use the last. So {"A.DAT","B.RPT"} gives "B.FER".
  if (a.empty()) return "QUORV.FER";
  return WithoutExtension(a.size() >= 3 ? a[2] : a.back()) + ".FER";
}

namespace {
// Creates the error file (replacing an existing one) for writing.
TextWriter OpenErrorFile() {
  std::string name = ErrorFileName();
  return TextWriter::Create(ResolveOutput(name), name);
}
}  // namespace

void ReportToErrorFile(const std::vector<std::string>& lines) {
  TextWriter f = OpenErrorFile();
  for (const auto& l : lines) f.Line(l);
  f.Close();
  // The file is closed before standard error names it.
  Con().ErrLn(ProgramName() + ": run stopped; the reason is in " + ErrorFileName());
  StopRun(1);
}

void HaltNoMemory() { ReportToErrorFile({"QUORV aborted due to lack of RAM."}); }

void RemoveStaleErrorFile() {
  const std::string name = ErrorFileName();
  int err = 0;
  // KindAt does not follow a link, so a link or folder of that name stays.
  if (platform::KindAt(ResolveOutput(name), err) != platform::Kind::kFile) return;
  if (platform::Remove(ResolveOutput(name))) Con().WriteLn("Removed " + name + ", the error file of an earlier failed run.");
}
