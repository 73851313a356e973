// The analysis program's sequence for the fuzz harnesses, from the data
// file's header to the two results files, in the order of a real run: data
// header and its summary, design file (full or short form), work tables,
// the check of the design against the data, the analysis over the records,
// the decimals of the means, the results files. Everything is written into
// the harness's scratch folder.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "analysis/design/CommentLines.h"
#include "analysis/design/DataHeader.h"
#include "analysis/design/DesignFile.h"
#include "analysis/design/DesignModel.h"
#include "analysis/driver/WorkArrays.h"
#include "analysis/engine/AnovaWork.h"
#include "analysis/engine/EngineResults.h"
#include "analysis/engine/Reports.h"
#include "analysis/engine/RunAnova.h"
#include "analysis/engine/SubjectReader.h"
#include "analysis/output/PrintSelection.h"
#include "analysis/output/ResultsFiles.h"
#include "fuzz/harness/FuzzCommon.h"
#include "probability/LibraryStart.h"
#include "support/Halts.h"
#include "support/TextReader.h"

namespace fuzzharness {

// Records that fit a design: `subjects` records of LinesPerSubject lines of
// DVsPerLine values, every line beginning with a blank, all values strictly
// between 0 and 1 (inside the domain of every transformation) and varying
// from subject to subject and position to position. The text starts with a
// line end: it continues the header's line.
inline std::string MakeRecords(const DesignModel& m, long long subjects) {
  std::string text = "\n";
  for (long long s = 1; s <= subjects; ++s) {
    for (int l = 1; l <= m.LinesPerSubject; ++l) {
      for (int d = 1; d <= m.DVsPerLine; ++d) {
        const long long k = (s * 31 + l * 17 + d * 7 + s * d * 3) % 97;
        text += ' ';
        text += std::to_string(0.05 + 0.9 * static_cast<double>(k) / 97.0);
      }
      text += '\n';
    }
  }
  return text;
}

// The largest number of generated values the design harness analyses; a
// design that needs more is only read and checked.
inline constexpr long long kMaxGeneratedValues = 20000;

// Runs the sequence with the data file `dataPath` (already written) and the
// design text `design`. With `generateRecords`, the data file gives only its
// header and the records come from MakeRecords (two subjects per group, or
// the blocks of the design's grouping). Stops of the run leave as RunStop.
inline void RunAnalysisSequence(const std::string& dataPath, std::string_view design, bool generateRecords) {
  static bool started = false;
  if (!started) {
    zarnel::StartProbabilityModules();
    started = true;
  }
  const ScratchFolder& dir = Scratch();
  SetErrorFileArguments({dir.File("FUZZ")});

  DesignModel m;
  DisplayTables display;
  EngineResults r;
  InitRun(m, display, r);

  TextReader data = TextReader::Open(dataPath, "FUZZ.RPT");
  CommentStore comments;
  ReadDataHeader(data, m, comments);
  AddHeaderSummary(m, comments);
  const std::string designText(design);
  ReadDesign([&designText] { return TextReader::FromString(designText, "FUZZ.LGF"); }, m, comments);

  AnovaWork work;
  SetUpWorkArrays(m, r, work);
  if (std::string reason = CheckDesignAgainstData(m); !reason.empty()) ReportDesignMismatch(reason);

  if (generateRecords) {
    const long long perGroup = m.ByGroupOn && m.ByGroup > 0 ? m.ByGroup : 2;
    const long long subjects = static_cast<long long>(m.NGroups) * perGroup;
    const long long values = subjects * m.LinesPerSubject * std::max(m.DVsPerLine, 1);
    if (values > kMaxGeneratedValues) return;
    data = TextReader::FromString(MakeRecords(m, subjects), "FUZZ.RPT");
  }
  SkipToDataLine(data, work.Scan);
  RunAnova(m, r, work, data);
  data = TextReader();
  ComputeDVDecimals(m, r, display);

  OutputSettings settings;
  WriteAnovaResultsFile(dir.File("FUZZ.FPR"), m, comments, r, display, settings);
  WriteSecondResultsFile(dir.File("FUZZ.FBK"), m, comments, r);
}

}  // namespace fuzzharness
