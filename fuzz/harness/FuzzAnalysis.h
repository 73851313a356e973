// The analysis program's run for the fuzz harnesses: the data file and the
// design file are written into the harness's scratch folder and the program's
// whole run goes over them (RunQuorvB with the two names), so that every
// step a real run takes, up to the two results files, sees the input.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "analysis/design/DesignModel.h"
#include "analysis/driver/RunSequence.h"
#include "fuzz/harness/FuzzCommon.h"
#include "support/Stop.h"
#include "support/TextReader.h"

namespace fuzzharness {

// Writes FUZZ.RPT and FUZZ.LGF into the scratch folder and runs the analysis
// program on them. Stops of the run leave as RunStop.
inline void RunAnalysisProgram(std::string_view dataFile, std::string_view designFile) {
  const ScratchFolder& dir = Scratch();
  const std::string dataPath = dir.File("FUZZ.RPT");
  const std::string designPath = dir.File("FUZZ.LGF");
  WriteBytes(dataPath, dataFile);
  WriteBytes(designPath, designFile);
  RunQuorvB({dataPath, designPath});
}

// Records that fit a design: `subjects` records of LinesPerSubject lines of
// DVsPerLine values, every line beginning with a blank, all values strictly
// between 0 and 1 (inside the domain of every transformation) and varying
// from subject to subject and position to position.
inline std::string MakeRecords(const DesignModel& m, long long subjects) {
  std::string text;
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

// The readers' part of a run over the head of a data file (`head`: comment
// lines and the three-number header) and a design file, up to the check of
// the design against the data (the program's own preparation of a run).
// Returns the model when the design fits; stops of the run leave as RunStop
// (an error file goes to the scratch folder).
inline DesignModel ReadAndCheckDesign(std::string_view head, std::string_view designFile) {
  const ScratchFolder& dir = Scratch();
  const std::string headPath = dir.File("HEAD.RPT");
  const std::string designPath = dir.File("FUZZ.LGF");
  WriteBytes(headPath, head);
  WriteBytes(designPath, designFile);
  SetErrorFileArguments({headPath, designPath});
  const RunFiles files = DeriveFileNames({headPath, designPath});
  TextReader data = TextReader::Open(headPath, files.dataFile);
  return PrepareRun(files, data).design;
}

// The number of records MakeRecords writes for the design harness: two
// subjects per group, or the design's blocks of subjects; 0 when that makes
// more than kMaxGeneratedValues values.
inline long long GeneratedSubjects(const DesignModel& m) {
  const long long perGroup = m.ByGroupOn && m.ByGroup > 0 ? m.ByGroup : 2;
  const long long subjects = static_cast<long long>(std::max(m.NGroups, 1)) * perGroup;
  const long long values = subjects * std::max(m.LinesPerSubject, 1) * std::max(m.DVsPerLine, 1);
  return values > kMaxGeneratedValues ? 0 : subjects;
}

}  // namespace fuzzharness
