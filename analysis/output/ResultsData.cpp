/*
 * Writes the second results file's body as bare numbers and 12-character names with no headings.
 * The order of the writes is the file's format, so any reader depends on it.
 */
#include "analysis/output/ResultsData.h"

#include <string>

namespace {

// Characters 1..12 of `name`, blank-padded.
void WriteName12(TextWriter& f, const std::string& name) {
  // substr keeps at most 12 characters and resize pads shorter names, so "RT" becomes "RT"
  // followed by 10 blanks.
  std::string field = name.substr(0, 12);
  field.resize(12, ' ');
  f.Text(field);
}

void WriteCount(TextWriter& f, long long n) {
  f.Text(" ");
  f.Int(n, 0);
}

}  // namespace

void WriteResultsData(TextWriter& f, const DesignModel& m, const EngineResults& r) {
  for (long long n : {m.NTerms, m.NWithinSources, m.NSources, m.NCells, m.NWithinCells, r.SubjectsInGroup1,
                      static_cast<long long>(m.NDV), static_cast<long long>(m.NFactors),
                      static_cast<long long>(m.NWithin)})
    WriteCount(f, n);
  f.Ln();
  for (int d = 1; d <= m.NDV; ++d) WriteName12(f, m.DVNames[d]);
  f.Ln();
  for (int k = 1; k <= m.NFactors; ++k) WriteName12(f, m.FactorNames[k]);
  f.Ln();
  for (int k = 1; k <= m.NFactors; ++k) WriteCount(f, m.FactorLevels[k]);
  f.Ln();
  for (long long s = 1; s <= m.NSources; ++s) {
    f.Int(r.ErrorTermOf[s], 0);
    f.Text(" ");
    f.Int(r.TermDf[s], 0);
    f.Ln();
  }
  // Terms NSources+1..NTerms are the error terms, which have a df but no error term of their own.
  for (long long t = m.NSources + 1; t <= m.NTerms; ++t) {
    f.Int(r.TermDf[t], 0);
    f.Ln();
  }
  for (int d = 1; d <= m.NDV; ++d) {
    // The per-DV tables are indexed from 1, matching d.
    const size_t slot = static_cast<size_t>(d);
    for (long long c = 1; c <= m.NCells; ++c) {
      f.Float(r.CellMeans[slot][c]);
      f.Ln();
    }
    for (long long t = 1; t <= m.NTerms; ++t) {
      f.Float(r.TermMS[slot][t]);
      f.Ln();
    }
    // One line per source, printed or not.
    for (long long s = 1; s <= m.NSources; ++s) {
      f.Float(r.SourceP[slot][s]);
      f.Text(" ");
      f.Float(r.SourceGGP[slot][s]);
      f.Text(" ");
      f.Float(r.SourceEpsilon[slot][s]);
      f.Ln();
    }
  }
}
