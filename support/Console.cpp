/*
 * Sends all program text either to the standard streams or, after CaptureTo, into strings the
 * caller owns. Whether ANSI colours are written is decided once, when the Console is built. Con()
 * returns one function-static Console built on first use. Write is the base of WriteLn, SetColor
 * and ResetColor, while ErrLn flushes standard output first. Flush runs before the wait for input
 * and before a change of destination.
 */
#include "support/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/Platform.h"

bool ColoursWanted(bool terminal, const char* term, const char* noColor) {
  if (!terminal) return false;
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  return noColor == nullptr || *noColor == '\0';
}

namespace {
// The terminal's type is asked for only when colours may be wanted: on
// Windows asking switches the console to the terminal's sequences.
bool ColoursForStandardOutput() {
  const char* noColor = std::getenv("NO_COLOR");
  // A non-empty NO_COLOR is tested here so the terminal type is never asked for. True is passed
  // because IsTerminal(1) already held.
  if (!platform::IsTerminal(1) || (noColor != nullptr && *noColor != '\0')) return false;
  return ColoursWanted(true, platform::TerminalType(), noColor);
}
}  // namespace

// Both values are fixed on first use of Con(), so only the test setters change them later.
Console::Console() : colours_(ColoursForStandardOutput()), interactive_(platform::IsTerminal(0)) {}

Console& Con() {
  static Console console;
  return console;
}

void Console::Write(std::string_view text) {
  if (out_ != nullptr) {
    out_->append(text);
  } else if (!text.empty()) {  // an empty view may hold no pointer at all
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  Write("\n");
}

void Console::ErrLn(std::string_view text) {
  ++errLines_;
  if (err_ != nullptr) {
    err_->append(text);
    err_->append("\n");
    return;
  }
  // Flushing standard output first keeps an error line after the text already written there.
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void Console::SetColor(int colour) {
  if (!colours_) return;
  switch (colour) {
    case 11:
      Write("\x1b[96m");
      break;
    case 15:
      Write("\x1b[97m");
      break;
    // Other colour numbers write nothing.
    default:
      break;
  }
}

void Console::ResetColor() {
  if (colours_) Write("\x1b[0m");
}

bool Console::Flush() {
  // Captured output has nothing to flush and cannot fail.
  if (out_ != nullptr) return true;
  const bool flushed = std::fflush(stdout) == 0;
  // The stream's error flag stays set, so a failure from any earlier write also shows here.
  return flushed && std::ferror(stdout) == 0;
}

void Console::WaitForEnter() {
  Flush();
  // With output captured, the wait is skipped even on a terminal.
  if (!interactive_ || out_ != nullptr) return;
  for (;;) {
    int c = std::fgetc(stdin);
    if (c == EOF || c == '\n') break;
  }
}

void Console::CaptureTo(std::string* out, std::string* err) {
  // Text still buffered for standard output goes out before the destination changes.
  Flush();
  out_ = out;
  err_ = err;
}

bool StandardErrorIsTerminal() { return platform::IsTerminal(2); }
