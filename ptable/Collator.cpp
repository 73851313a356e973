/*
 * Runs the collator from its command line to its P table. ReadCommandLine fills a CollatorRun with
 * the input and output names. RunTallon then lists the matching files and checks their count, and
 * checks that the output replaces none of them, all before any file is read. It takes the table
 * and row counts from the first file, reads every file and writes one of the two layouts.
 * TallonMain hands RunTallon and the help, version and out-of-memory handlers to RunProgram.
 */
#include "ptable/Collator.h"


#include "ptable/FileMatch.h"
#include "ptable/PTableWriter.h"
#include "ptable/ResultsReader.h"
#include "support/Console.h"
#include "support/RunProgram.h"
#include "support/FileNames.h"
#include "support/Stop.h"
#include "support/TextWriter.h"

namespace {

void ShowUsage() {
  Console& c = Con();
  c.WriteLn("Invoke with  Tallon  InFileName[.FPR]  [OutFileName[.PTb]]");
  c.WriteLn("The input file name may contain wild cards: e.g., Expt1??");
  c.WriteLn("The output file name may be omitted if the input file name");
  c.WriteLn(" contains NO wildcards; then, the output file is named");
  c.WriteLn(" InFileName.PTb.");
}

// --help: the usage lines, the advice to quote a pattern, the files and the
// exit codes, in brief.
void ShowHelp() {
  ShowUsage();
  Console& c = Con();
  c.WriteLn();
  c.WriteLn("Collates the P values of ANOVA results files written by QuorvB into a P table.");
  c.WriteLn("Quote a pattern so that the shell does not expand it:  Tallon \"EXP?\" ALL");
  c.WriteLn("\"?\" matches one character, \"*\" any run of characters; case is ignored and the");
  c.WriteLn("matching files are taken in name order (the first decides tables and rows).");
  c.WriteLn();
  c.WriteLn("Files (a name without any \".\" gets the extension shown):");
  c.WriteLn("  InFileName.Fpr    the ANOVA results files read");
  c.WriteLn("  OutFileName.PTb   the P table written; without OutFileName it is named");
  c.WriteLn("                    after InFileName, which then may hold no wildcard");
  c.WriteLn();
  c.WriteLn("Exit codes:");
  c.WriteLn("  0         complete run");
  c.WriteLn("  1         usage, no matching file, too many files or tables, a file that");
  c.WriteLn("            differs from the first, an output that would replace an input,");
  c.WriteLn("            lack of memory");
  c.WriteLn("  2, 3, 5   file not found, path not found, access denied");
  c.WriteLn("  100, 101  read error, write error (a full disk included)");
  c.WriteLn("  106       a number that cannot be read (file, line and text are named)");
  c.WriteLn();
  c.WriteLn("Tallon --help shows this text, Tallon --version the version.");
  c.WriteLn("More in the manual page Tallon(1).");
}

void ShowVersion() {
  Console& c = Con();
  c.WriteLn("Tallon 1.0");
  c.WriteLn("Collates the P values of ANOVA results files into a P table.");
}

// Any "." counts, one in a folder part too, so "old.v1/EXPT1" gets no ".Fpr" added.
bool HasDot(const std::string& name) { return name.find('.') != std::string::npos; }

// Stops before anything is read when the P table would replace one of the
// files it is made from.
void RefuseOverwrite(const CollatorRun& run) {
  // The output is resolved the way the P table is later created, so it is compared with each
  // input's system path rather than with the names as typed.
  const std::string out = ResolveOutput(run.outFileName);
  for (size_t c = 0; c < run.files.names.size(); ++c) {
    if (SameFile(out, EntryPath(run.files, c)))
      FatalLine("output file " + run.outFileName + " would replace input file " + EntryShownName(run.files, c) +
                "; nothing written.");
  }
}

}  // namespace

void ReadCommandLine(const std::vector<std::string>& args, CollatorRun& run) {
  // The arguments exclude the program name, so this allows one or two.
  if (args.empty() || args.size() > 2) {
    ShowUsage();
    StopRun(1);
  }
  run.inFileName = args[0];
  // "EXPT1" becomes "EXPT1.Fpr"; "EXPT1.DAT" stays as typed.
  if (!HasDot(run.inFileName)) run.inFileName += ".Fpr";
  if (args.size() == 2) {
    run.outFileName = args[1];
    if (!HasDot(run.outFileName)) run.outFileName += ".PTb";
    return;
  }
  if (HasWildcards(args[0])) FatalLine("give an OutFileName when InFileName contains wildcards.");
  // Built from the argument as typed, not from run.inFileName. For example, "EXPT1" gives
  // "EXPT1.PTb".
  run.outFileName = WithoutExtension(args[0]) + ".PTb";
}

int RunTallon(const std::vector<std::string>& args) {
  CollatorRun run;
  ReadCommandLine(args, run);

  BuildFileList(run.inFileName, run.files);
  // Kept as long long so that it compares with kMaxInputFiles directly.
  const long long count = static_cast<long long>(run.files.names.size());
  if (count < 1) {
    Con().ErrLn("No matching input files found.");
    StopRun(1);
  }
  if (count > kMaxInputFiles) {
    FatalLine(std::to_string(count) + " files match " + run.inFileName + "; at most " +
              std::to_string(kMaxInputFiles) + " can be collated.");
  }
  RefuseOverwrite(run);
  // The P table can be written where it is to go: known before the files
  // are read.
  CheckOutputFile(ResolveOutput(run.outFileName), run.outFileName);

  // The first file decides how many tables and rows every file is read with.
  run.firstFileName = EntryShownName(run.files, 0);
  const std::string firstPath = EntryPath(run.files, 0);
  // Only the first file is counted; ReadAllFiles reads every file with these counts, and another
  // file with fewer tables stops the run there.
  run.nTableDVs = CountAnovaTables(firstPath, run.firstFileName);
  if (run.nTableDVs == 0) FatalLine("no ANOVA table found in " + run.firstFileName + ".");
  if (run.nTableDVs > kMaxTablesPerFile) {
    FatalLine(run.firstFileName + " has " + std::to_string(run.nTableDVs) + " ANOVA tables; at most " +
              std::to_string(kMaxTablesPerFile) + " can be collated.");
  }
  // The rows of the first table only; every table of every file is read with this many rows.
  run.nTableSources = CountSourceRows(firstPath, run.firstFileName);
  Con().WriteLn("Found " + std::to_string(count) + " file(s), " + std::to_string(run.nTableSources) +
                " source(s), & " + std::to_string(run.nTableDVs) + " DVs.");

  ReadAllFiles(run);
  // Must follow ReadAllFiles, because EntryPath opens files under the names with their extensions.
  // The stripped names become the column headings of the multi-file layout.
  StripExtensions(run.files);

  // The P table's folder is found as the inputs' folder is (DATA\EXPT1
  // writes into data/ when that is the folder's name).
  TextWriter out = TextWriter::Create(ResolveOutput(run.outFileName), run.outFileName);
  // One file puts the sources in columns; several put the files in columns, one block per source.
  if (count == 1) {
    WriteSingleFileTable(out, run);
  } else {
    WriteMultiFileTable(out, run);
  }
  out.Close();
  return 0;
}

int TallonMain(int argc, char** argv) {
  // The second handler is the one for a failed allocation; it stops with exit code 1.
  return RunProgram("Tallon", argc, argv,
                     {RunTallon, [] { HaltWithReason("not enough RAM available."); }, ShowHelp, ShowVersion});
}
