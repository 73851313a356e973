// The console: all text the programs show goes through Con(), so that tests
// can capture it. Lines end with LF. Colours are ANSI sequences, used only
// when standard output is a terminal, TERM is set and not "dumb", and
// NO_COLOR is unset or empty.
#pragma once

#include <string>
#include <string_view>

class Console {
 public:
  Console();

  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // A line on standard error (the one-line reports of failed runs).
  void ErrLn(std::string_view text);
  // How many lines ErrLn has written so far (captured ones included).
  size_t ErrLines() const { return errLines_; }

  // Text-mode colour 0..15; only 11 (light cyan) and 15 (white) are used.
  void SetColor(int colour);
  // Back to the terminal's own colour (after the closing notice).
  void ResetColor();
  // Writes out what standard output holds; false when standard output has
  // failed (a full device, a closed pipe) at any time so far.
  bool Flush();

  // The wait for Enter: flushes, then reads one line only when standard
  // input is a terminal (end of input or an error ends the wait too). A run
  // without a terminal never waits.
  void WaitForEnter();

  // Test hooks: send standard output and standard error text into strings
  // (nullptr restores the real streams); force colours on or off.
  void CaptureTo(std::string* out, std::string* err);
  void SetColorsEnabled(bool on) { colours_ = on; }
  void SetInteractive(bool on) { interactive_ = on; }

 private:
  std::string* out_ = nullptr;
  std::string* err_ = nullptr;
  bool colours_ = false;
  bool interactive_ = false;
  size_t errLines_ = 0;
};

Console& Con();

// Whether the console shows colours: only on a terminal whose TERM is set
// and not "dumb", and unless NO_COLOR is set to a non-empty value (an empty
// NO_COLOR turns nothing off). `term` and `noColor` are the variables' values
// or nullptr when unset.
bool ColoursWanted(bool terminal, const char* term, const char* noColor);

// True when standard error is a terminal: a long job may then show its
// progress there without cluttering a log file.
bool StandardErrorIsTerminal();
