// The analysis program's console notices.
#pragma once

// Light cyan: an empty line and two lines naming the program; then white.
void ShowBanner();
// The banner, then the closing notice (three short paragraphs between empty
// lines), then the terminal's own colour.
void ShowClosingNotice();
