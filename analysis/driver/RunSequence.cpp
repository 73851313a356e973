#include "analysis/driver/RunSequence.h"

#include "analysis/design/CommentLines.h"
#include "analysis/design/DataHeader.h"
#include "analysis/design/DesignFile.h"
#include "analysis/design/DesignModel.h"
#include "analysis/design/DesignText.h"
#include "analysis/driver/WorkArrays.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/RunAnova.h"
#include "analysis/engine/SubjectReader.h"
#include "analysis/output/ResultsFiles.h"
#include "probability/LibraryStart.h"
#include "support/Banner.h"
#include "support/Console.h"
#include "support/RunProgram.h"
#include "support/FileNames.h"
#include "support/Stop.h"
#include "support/TextReader.h"
#include "support/TextWriter.h"

namespace {

void ShowUsage() {
  Console& c = Con();
  c.WriteLn("USAGE:  QuorvB  DataFile  [LogFile  [OutFilesName]]");
  c.WriteLn("              DataFile name used for LogFile & Outfiles if they are omitted.");
  c.WriteLn("                         LogFile name used for Outfiles if it is omitted.");
}

// --help: the usage lines, the files of a run and the exit codes, in brief.
void ShowHelp() {
  ShowUsage();
  Console& c = Con();
  c.WriteLn();
  c.WriteLn("Analysis of variance for balanced designs with between-subjects (group) and");
  c.WriteLn("within-subjects (repeated-measures) factors, for up to 50 DVs at once.");
  c.WriteLn();
  c.WriteLn("Files (a name typed without an extension gets the one shown):");
  c.WriteLn("  DataFile.RPT       the data: comment lines (*), a header of three numbers");
  c.WriteLn("                     (groups, lines per subject, values per line), the records");
  c.WriteLn("  LogFile.LGF        the design: full form (first line D) or short form");
  c.WriteLn("  OutFilesName.FPR   the ANOVA tables and the tables of marginal means");
  c.WriteLn("  OutFilesName.FBK   the same results at full precision");
  c.WriteLn("  OutFilesName.FER   the error file, written only when the run stops on a");
  c.WriteLn("                     design that does not fit the data, a score outside its");
  c.WriteLn("                     transformation's domain, or a lack of memory");
  c.WriteLn();
  c.WriteLn("Exit codes:");
  c.WriteLn("  0         complete run");
  c.WriteLn("  1         usage, an error in the design or the data, a table too big, a");
  c.WriteLn("            halt, a report in the error file, an output that would replace");
  c.WriteLn("            an input");
  c.WriteLn("  2, 3, 5   file not found, path not found, access denied");
  c.WriteLn("  100, 101  read error, write error (a full disk included)");
  c.WriteLn("  106       a number that cannot be read (file, line and text are named)");
  c.WriteLn("  205, 207  floating-point overflow, invalid floating-point operation");
  c.WriteLn();
  c.WriteLn("QuorvB --help shows this text, QuorvB --version the version.");
  c.WriteLn("More in the manual page QuorvB(1).");
}

// Runs one phase of the run on `file` (the design file or the data file). A
// stop with exit code 1 that said nothing on standard error (the messages of
// the design reader and of the analysis, which name a factor or a subject
// but not the file) gets one line there that names the file, so that the log
// of a batch of experiments tells which one stopped and why. An empty name
// (a design made in memory) adds nothing.
template <class Phase>
void NameFileOnStop(const std::string& what, const std::string& file, Phase phase) {
  const size_t errLines = Con().ErrLines();
  try {
    phase();
  } catch (const RunStop& stop) {
    if (stop.code == 1 && !file.empty() && Con().ErrLines() == errLines)
      Con().ErrLn("QuorvB: the run stopped on the " + what + " " + file + "; no results file written.");
    throw;
  }
}

void ShowVersion() {
  Console& c = Con();
  c.WriteLn("QuorvB 1.0");
  c.WriteLn("Univariate analysis of variance for balanced between- and within-subjects designs.");
}

}  // namespace

RunFiles DeriveFileNames(const std::vector<std::string>& args) {
  RunFiles f;
  const std::string& a1 = args.at(0);
  f.dataFile = a1;
  AddDefaultExtension(f.dataFile, ".RPT");
  if (args.size() >= 2) {
    f.logFile = args[1];
    AddDefaultExtension(f.logFile, ".LGF");
  } else {
    f.logFile = WithoutExtension(a1) + ".LGF";
  }
  const std::string& outBase = args.size() >= 2 ? args[1] : a1;
  if (args.size() >= 3) {
    f.outFile = args[2];
    AddDefaultExtension(f.outFile, ".FPR");
  } else {
    f.outFile = WithoutExtension(outBase) + ".FPR";
  }
  const std::string& last = args.size() >= 3 ? args[2] : outBase;
  f.fbkFile = WithoutExtension(last) + ".FBK";
  f.errFile = WithoutExtension(last) + ".FER";
  return f;
}

void RefuseOverwrites(const RunFiles& f) {
  const std::string inputs[] = {f.dataFile, f.logFile};
  const std::string inputPaths[] = {ResolveInput(f.dataFile), ResolveInput(f.logFile)};
  const std::string outputs[] = {f.outFile, f.fbkFile, f.errFile};
  for (const auto& out : outputs)
    for (size_t i = 0; i < 2; ++i)
      if (SameFile(inputPaths[i], ResolveOutput(out)))
        FatalLine("output file " + out + " would replace input file " + inputs[i] + "; nothing written.");
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = i + 1; j < 3; ++j)
      if (SameFile(outputs[i], outputs[j]))
        FatalLine("output files " + outputs[i] + " and " + outputs[j] + " are the same file; nothing written.");
}

PreparedRun PrepareRun(const RunFiles& files, TextReader& data) {
  PreparedRun run;
  DesignModel& design = run.design;
  CommentStore& comments = run.comments;
  // 6. InitRun: the display tables and the run's defaults; the data file's
  //    comment lines and header.
  InitRun(design, run.display, run.results);
  ReadDataHeader(data, design, comments);
  // Numbers missing at the end of the file read as 0 and the checks below
  // stop the run; say first where the zeros came from (an empty file, or one
  // whose lines end in a lone carriage return and so make one long line).
  if (data.MissingNumber())
    Con().WriteLn("WARNING: the data file " + files.dataFile + " ends before the three numbers of its header.");
  // 7. The header's summary behind the data file's comment lines.
  AddHeaderSummary(design, comments);
  // 8. The design file, full or short form (the store then holds its
  //    comment lines); 9. the work tables sized from it, and the design
  //    checked against the data.
  NameFileOnStop("design file", files.logFile, [&] {
    ReadDesign([&files] { return TextReader::Open(ResolveInput(files.logFile), files.logFile); }, design,
               comments);
  });
  PrepareWork(run, files.logFile);
  return run;
}

void PrepareWork(PreparedRun& run, const std::string& designFile) {
  NameFileOnStop("design file", designFile, [&] { SetUpWorkArrays(run.design, run.results, run.work); });
  if (std::string reason = CheckDesignAgainstData(run.design); !reason.empty()) ReportDesignMismatch(reason);
  // A level of the analysis that no data reaches would be analysed as zeros.
  NameFileOnStop("design file", designFile, [&] {
    if (std::string unfed = CheckEveryLevelFed(run.design); !unfed.empty()) DesignError(unfed);
  });
}

int RunQuorvB(const std::vector<std::string>& args) {
  // 1. Module start-up: the random generator, then the probability library.
  zarnel::StartProbabilityModules();
  // 2. Main-body defaults: every fatal report goes to the error file.
  // 3. The command line.
  if (args.empty() || args.size() > 3) {
    ShowUsage();
    StopRun(1);
  }
  SetErrorFileArguments(args);
  // 4. The file names.
  RunFiles files = DeriveFileNames(args);
  RefuseOverwrites(files);
  // 5. The data file.
  TextReader data = TextReader::Open(ResolveInput(files.dataFile), files.dataFile);
  // The results files can be written where they are to go: known before the
  // data are read, not after the analysis.
  CheckOutputFile(ResolveOutput(files.outFile), files.outFile);
  CheckOutputFile(ResolveOutput(files.fbkFile), files.fbkFile);
  // 6. - 9. The run's defaults, the data file's header, the design file,
  //    the work tables sized from it, and the design checked against the
  //    data.
  PreparedRun run = PrepareRun(files, data);
  const DesignModel& design = run.design;
  const CommentStore& comments = run.comments;
  EngineResults& results = run.results;
  DisplayTables& display = run.display;
  AnovaWork& work = run.work;
  // From here on a floating-point stop names the data file whose numbers
  // led to it.
  const FloatStopFile place(files.dataFile);
  // 10. - 11. The analysis, from the first data line (the first line after
  //     the header that begins with a blank); close the data file.
  NameFileOnStop("data file", files.dataFile, [&] {
    SkipToDataLine(data, work.Scan);
    RunAnova(design, results, work, data);
  });
  data = TextReader();
  // 12. ComputeDVDecimals.
  ComputeDVDecimals(design, results, display);
  // 13. - 14. The two results files, each written under a temporary name;
  //     both are renamed into place only when both are complete, so a run
  //     that fails while writing (a full disk) leaves an earlier pair as it
  //     was.
  {
    PublishTogether resultsFiles;
    // 13. The ANOVA results file: comment lines, an empty line, every
    //     source selected (mode "A"), the ANOVA tables and the means tables.
    OutputSettings output;
    WriteAnovaResultsFile(files.outFile, design, comments, results, display, output);
    // 14. The second results file: comment lines, a blank, the numbers.
    WriteSecondResultsFile(files.fbkFile, design, comments, results);
    resultsFiles.Publish();
  }
  // An error file of an earlier failed run would make this one look failed.
  RemoveStaleErrorFile();
  // 15. The closing notice.
  ShowClosingNotice();
  // 16. A complete run.
  return 0;
}

int QuorvBMain(int argc, char** argv) {
  return RunProgram("QuorvB", argc, argv, {RunQuorvB, [] { HaltNoMemory(); }, ShowHelp, ShowVersion});
}
