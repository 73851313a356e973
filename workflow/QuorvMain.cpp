// quorv: the companion program around QuorvB. "import" turns a long-format
// CSV file into a data file and a design file, "export" the second results
// file into tidy CSV or JSON tables with effect sizes, "plot" the means into
// SVG figures and an HTML report. Exit codes: 0 done, 1 a usage or data
// error, 2 a file that cannot be read or written.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "support/Console.h"
#include "support/Platform.h"
#include "workflow/CsvImport.h"
#include "workflow/Export.h"
#include "workflow/FbkReader.h"
#include "workflow/HtmlReport.h"
#include "workflow/Plots.h"
#include "workflow/WorkflowError.h"

namespace {

// Writes the text byte for byte (binary mode, so no newline translation) and replaces any earlier
// content; a failed open or write surfaces only in the stream state, which is checked after the
// close and turned into a file error (exit code 2).
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer first, so a write that fails only at the flush, such as one stopped
  // by a file-size limit, still sets the fail state before the check below.
  out.close();
  if (!out) FileError(path + ": cannot write the file");
}

std::string Today() {
  // Flooring the system clock to whole days gives the calendar date in UTC, because the system
  // clock counts from the Unix epoch without a time zone.
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  // "YYYY-MM-DD" takes 10 characters plus the terminator, so 16 bytes leave room; snprintf cuts
  // rather than overflows if the year ever had more digits.
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return b;
}

// Drops only the last extension and keeps the folder: "out/DATA.FBK" gives "out/DATA", "a.b.FBK"
// gives "a.b".
std::string Stem(const std::string& path) { return std::filesystem::path(path).replace_extension().string(); }

}  // namespace

int main(int argc, char** argv) {
  // An interrupt ends the run with 128 + its number; a file-size limit makes
  // a write fail (and be reported) instead of killing the program.
  platform::SetUpStopSignals();
  CLI::App app{
      "quorv: from a long-format CSV file to QuorvB's input, and from its results to tidy tables, "
      "figures and a report."};
  app.set_version_flag("--version", std::string("quorv 1.0\nCompanion of QuorvB: import, export and plot."));
  // Exactly one subcommand must be given, so at most one branch of the if-chain after parsing
  // runs.
  app.require_subcommand(1);
  app.footer(
      "Exit codes: 0 done, 1 a usage or data error, 2 a file that cannot be read or written.\n"
      "From a CSV file to a report:\n"
      "  quorv import DATA.csv --id SUBJECT --within A,B --dv Y --aggregate mean\n"
      "  QuorvB DATA.RPT DATA.LGF\n"
      "  quorv plot DATA.FBK --html");

  ImportOptions io;
  // An empty delimiter leaves io.delimiter untouched, which the help text calls detection from the
  // header row.
  std::string aggregate = "none", delimiter;
  std::vector<std::string> levelsGiven;
  CLI::App* imp = app.add_subcommand("import", "Long-format CSV to NAME.RPT and NAME.LGF for QuorvB");
  imp->add_option("csv", io.csvPath, "The CSV file: a header row, one row per observation")->required();
  imp->add_option("--id", io.id, "The column of the subject identifier")->required();
  // Each use takes a single argument that is split at commas, so "--between G,H" gives two columns
  // and a following positional argument is not swallowed.
  imp->add_option("--between", io.between, "Between-subjects factor columns (comma-separated, or the option repeated)")
      ->delimiter(',')
      ->allow_extra_args(false);
  imp->add_option("--within", io.within, "Within-subjects factor columns (comma-separated, or the option repeated)")
      ->delimiter(',')
      ->allow_extra_args(false);
  imp->add_option("--dv", io.dvs, "DV columns (comma-separated, or the option repeated; at least one)")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->required();
  imp->add_option("--aggregate", aggregate, "Combine several rows per subject and cell: mean or median")
      ->check(CLI::IsMember({"none", "mean", "median"}));
  imp->add_option("--out", io.outName, "NAME of the files written (default: the CSV's name without extension)");
  imp->add_option("--delimiter", delimiter, "comma, semicolon or tab (default: detected from the header row)")
      ->check(CLI::IsMember({"comma", "semicolon", "tab"}));
  imp->add_flag("--decimal-comma", io.decimalComma, "Numbers use a decimal comma");
  imp->add_flag("--drop-incomplete", io.dropIncomplete, "Leave out subjects without a value in every within cell");
  // No delimiter is set here, so the commas stay in the value and are split below after the '='.
  imp->add_option("--levels", levelsGiven, "Level order of a factor: COL=a,b,c (may be repeated)")
      ->allow_extra_args(false);

  std::string fbk, format = "csv", out;
  CLI::App* exp = app.add_subcommand("export", "Results (NAME.FBK) to tidy CSV or JSON tables with effect sizes");
  exp->add_option("fbk", fbk, "The second results file of QuorvB")->required();
  exp->add_option("--format", format, "csv or json")->check(CLI::IsMember({"csv", "json"}));
  exp->add_option("--out", out,
                  "The file written (default NAME.json, or NAME_anova.csv; CSV writes the means next to it, "
                  "with _means in place of _anova or added to the name)");

  std::string plotFbk, outDir;
  std::vector<std::string> plotDvs;
  bool html = false;
  CLI::App* plot = app.add_subcommand("plot", "SVG figures of the means, and an HTML report");
  plot->add_option("fbk", plotFbk, "The second results file of QuorvB")->required();
  plot->add_option("--out", outDir, "Folder of the files written (default: the folder of NAME.FBK)");
  plot->add_option("--dv", plotDvs, "Only these DVs (comma-separated, or the option repeated)")
      ->delimiter(',')
      ->allow_extra_args(false);
  plot->add_flag("--html", html, "Also write NAME.html: ANOVA tables and figures in one file");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error message; it returns 0 only for --help and
    // --version, and every real parse error becomes exit code 1.
    return app.exit(e) == 0 ? 0 : kExitDataError;
  }

  // Progress and warnings from the import go to standard error with the program's prefix, leaving
  // standard output for the summary.
  auto note = [](const std::string& line) { std::cerr << "quorv: " << line << "\n"; };
  try {
    if (*imp) {
      io.aggregate = aggregate == "mean"     ? Aggregate::kMean
                     : aggregate == "median" ? Aggregate::kMedian
                                             : Aggregate::kNone;
      if (delimiter == "comma") io.delimiter = ',';
      if (delimiter == "semicolon") io.delimiter = ';';
      if (delimiter == "tab") io.delimiter = '\t';
      // "A=lo,mid,hi" gives column "A" the levels lo, mid, hi in that order; a repeated column
      // appends to its list, and "=x" is rejected because the column name would be empty.
      for (const auto& given : levelsGiven) {
        const size_t eq = given.find('=');
        if (eq == std::string::npos || eq == 0) DataError("--levels " + given + ": write COLUMN=level,level,...");
        auto& list = io.levels[given.substr(0, eq)];
        std::string rest = given.substr(eq + 1);
        for (size_t p = 0;;) {
          const size_t c = rest.find(',', p);
          // When no comma is left, c is npos and c - p is huge, so substr takes the rest of the
          // string.
          list.push_back(rest.substr(p, c - p));
          if (c == std::string::npos) break;
          p = c + 1;
        }
      }
      // An empty list ("--between ''") means no factor of that kind.
      for (auto* list : {&io.between, &io.within, &io.dvs})
        std::erase_if(*list, [](const std::string& c) { return c.empty(); });
      // Progress output is turned on only when standard error is a terminal.
      io.progress = StandardErrorIsTerminal();
      io.date = Today();
      const ImportSummary s = ImportCsv(io, note);
      std::cout << "Wrote " << s.dataFile << " and " << s.designFile << ": " << s.subjects << " subjects in "
                << s.groups << " group(s), " << s.withinCells << " within cell(s), " << s.dvs << " DV(s).\n"
                << "Run the analysis with:\n  QuorvB " << s.dataFile << " " << s.designFile << "\n";
    } else if (*exp) {
      const FbkResults r = ReadFbk(fbk);
      if (format == "json") {
        const std::string file = out.empty() ? Stem(fbk) + ".json" : out;
        WriteText(file, ResultsJson(r));
        std::cout << "Wrote " << file << "\n";
      } else {
        const std::string file = out.empty() ? Stem(fbk) + "_anova.csv" : out;
        // The means file follows the tables file: "res/DATA_anova.csv" gives "res/DATA_means.csv",
        // while "--out t.csv" gives "t_means.csv"; the at + 6 test accepts "_anova" only as the
        // final suffix.
        std::string means = Stem(file);
        const size_t at = means.rfind("_anova");
        means = (at != std::string::npos && at + 6 == means.size() ? means.substr(0, at) : means) + "_means.csv";
        WriteText(file, AnovaCsv(r));
        WriteText(means, MeansCsv(r));
        std::cout << "Wrote " << file << " and " << means << "\n";
      }
    } else if (*plot) {
      const FbkResults r = ReadFbk(plotFbk);
      // For a bare "DATA.FBK" the parent path is empty, so files go to the current folder and
      // create_directories is skipped; an existing folder sets no error code.
      std::filesystem::path dir =
          outDir.empty() ? std::filesystem::path(plotFbk).parent_path() : std::filesystem::path(outDir);
      std::error_code ec;
      if (!dir.empty()) std::filesystem::create_directories(dir, ec);
      if (ec) FileError(dir.string() + ": cannot create the folder");
      // stem() drops the folder as well as the extension, unlike Stem, because dir already
      // supplies the folder.
      const std::string stem = std::filesystem::path(plotFbk).stem().string();
      const std::vector<Figure> figures = MakeFigures(r, plotDvs);
      // Each figure goes to dir/STEM_ followed by its own name, so figures of several results
      // files can share one folder.
      for (const Figure& f : figures) WriteText((dir / (stem + "_" + f.name)).string(), f.svg);
      std::cout << "Wrote " << figures.size() << " figure(s) to " << (dir.empty() ? "." : dir.string()) << "\n";
      if (html) {
        const std::string file = (dir / (stem + ".html")).string();
        // The report is built from the same figures that were just written, so it shows exactly
        // those DVs and sources.
        WriteText(file, HtmlReport(r, figures));
        std::cout << "Wrote " << file << "\n";
      }
    }
  } catch (const WorkflowError& e) {
    std::cerr << "quorv: " << e.what() << "\n";
    return e.ExitCode();
  } catch (const std::exception& e) {
    std::cerr << "quorv: " << e.what() << "\n";
    return kExitDataError;
  }
  return 0;
}
