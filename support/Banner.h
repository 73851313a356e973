// The analysis program's console notices.
#pragma once

#include <string_view>

// Light cyan: an empty line and two lines naming the program; then white.
void ShowBanner();
// The banner, then the closing notice (three short paragraphs between empty
// lines), then the terminal's own colour.
void ShowClosingNotice();
// Writes `msg` on the console and stops the run with exit code 1.
[[noreturn]] void WriteAndStop(std::string_view msg);
