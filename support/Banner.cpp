/*
 * Writes the program's console notices through the shared Console. The banner is a light cyan
 * block naming the program and leaves white set. The closing notice repeats the banner, adds the
 * notes on the results files and terms, then restores the terminal's colour and flushes.
 */
#include "support/Banner.h"

#include "support/Console.h"

void ShowBanner() {
  Console& c = Con();
  // SetColor writes nothing when colours are off, so plain output gets only the text.
  c.SetColor(11);
  c.WriteLn("");
  c.WriteLn("QuorvB -- analysis of variance for balanced designs with between and");
  c.WriteLn("          within factors; results in the .FPR and .FBK files.");
  c.SetColor(15);
}

void ShowClosingNotice() {
  ShowBanner();
  Console& c = Con();
  c.WriteLn("");
  c.WriteLn("The ANOVA tables and means are in the results file (.FPR); the");
  c.WriteLn("full-precision numbers of the run are in the second results file (.FBK).");
  c.WriteLn("");
  c.WriteLn("You may use, copy and share this program freely for research and teaching;");
  c.WriteLn("please cite it when you publish results obtained with it.");
  c.WriteLn("");
  c.WriteLn("The program is provided as is, without warranty of any kind. Check that");
  c.WriteLn("the design file describes your data before you rely on the results;");
  c.WriteLn("the authors accept no liability for any use of them.");
  c.WriteLn("");
  // The reset has to come after the last line, or the notice would lose its colour.
  c.ResetColor();
  c.Flush();
}

