#include "analysis/engine/RunAnova.h"

#include <string>

#include "analysis/engine/Accumulate.h"
#include "analysis/engine/Epsilon.h"
#include "analysis/engine/Indexing.h"
#include "analysis/engine/SubjectReader.h"
#include "analysis/engine/SumsOfSquares.h"
#include "probability/UZarnel1.h"
#include "support/Console.h"
#include "support/Fields.h"
#include "support/Stop.h"
#include "support/SystemMemory.h"

namespace {

std::string Num(long long v) { return std::to_string(v); }

[[noreturn]] void RecordCountStop(long long count, int nGroups) {
  Console& c = Con();
  c.WriteLn("Oops.  This program is halting because of an error reading data file.");
  c.WriteLn("There only seem to be " + Num(count) + " subjects in the file.");
  c.WriteLn("These are not evenly divisible among the " + Num(nGroups) + " groups");
  c.WriteLn("  defined by your between-subjects factors.");
  c.WriteLn("This version of Quorv can only analyze data sets with");
  c.WriteLn("  equal numbers of subjects in all groups.  Sorry :(");
  StopRun(1);
}

void WarnSkippedDataLines(const DataScan& scan) {
  if (scan.dataLikeSkipped == 0) return;
  const bool one = scan.dataLikeSkipped == 1;
  Con().WriteLn("WARNING: " + Num(scan.dataLikeSkipped) + (one ? " data line" : " data lines") +
                (one ? " did not begin with a blank and was skipped" : " did not begin with a blank and were skipped") +
                " (first: line " + Num(scan.firstDataLikeLine) + ").");
}

// Every group of the analysis must hold the same number of subjects, at
// least two: n is taken from group 1 for all of them.
void CheckGroups(const DesignModel& m, const EngineResults& r, const AnovaWork& work) {
  const long long n1 = work.GroupCounts[1];
  for (long long g = 2; g <= m.NGroupCells; ++g)
    if (work.GroupCounts[g] != n1) {
      Con().WriteLn("ERROR: the groups of the analysis hold different numbers of subjects: group 1 has " + Num(n1) +
                    ", group " + Num(g) + " has " + Num(work.GroupCounts[g]) + ".");
      StopRun(1);
    }
  if (r.SubjectsInGroup1 < 2) {
    Con().WriteLn("ERROR: each group needs at least two subjects; the error terms have no degrees of freedom.");
    StopRun(1);
  }
}

void WarnVanishedMeanSquares(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  Con().WriteLn("WARNING: DV " + trimmed +
                ": mean squares below the stored range (about 2.9E-39) are stored as 0;"
                " its F ratios and P values are not meaningful.");
}

void CheckDf(long long df, long long dfe, long long s) {
  if (df <= 0 || dfe <= 0)
    FatalLine("invalid degrees of freedom (" + Num(df) + ", " + Num(dfe) + ") for source " + Num(s) +
              "; no P value.");
}

}  // namespace

void ProcessSubject(const DesignModel& m, EngineResults& r, AnovaWork& work, TextReader& data, long long subject) {
  ReadSubject(data, m, work.SubjectBuffer, subject, work.Scan);
  const long long group = SubjectGroup(m, subject, m.NGroupCells);
  if (group <= 0) return;
  if (group == 1) ++r.SubjectsInGroup1;
  work.GroupCounts[group] = work.GroupCounts[group] + 1;
  if (m.TransformOn) ApplyTransforms(m.LinesPerSubject, m.DVsPerLine, m.DVTransform, work.SubjectBuffer);
  RealArray* items = &work.SubjectBuffer;
  if (m.WithinCodesOn)
    items = &ReshapeSubject(work.SubjectBuffer, work.ReshapeBuffer, m.LayoutDims, m.LayoutSizes, m.WithinCodes,
                            work.Reshape);
  if (m.PostTransformOn) ApplyTransforms(m.NWithinCells, m.NDV, m.DVPostTransform, *items);
  AccumulateSubject(m, work, group, *items);
}

long long RunTableBytes(const DesignModel& m) {
  constexpr long long kLong = sizeof(long double), kStored = sizeof(StoredReal);
  const long long perDV = m.NCells * (kLong + kStored) + m.NTerms * (kLong + kStored) + 3 * m.NSources * kStored;
  return EpsilonSumsBytes(m.FactorLevels, m.NWithin, m.NGroupCells, m.NDV) + m.NDV * perDV;
}

void CheckMemoryNeed(long long need, long long available) {
  if (available <= 0 || need <= available) return;
  constexpr long long kMB = 1024 * 1024;
  HaltTooBig("tables of the analysis: " + Num((need + kMB - 1) / kMB) + " MB needed, " + Num(available / kMB) +
             " MB available");
}

void RunAnova(const DesignModel& m, EngineResults& r, AnovaWork& work, TextReader& data) {
  // What the tables filled from the data need is known before the first
  // record is read; a need beyond the machine stops the run now instead of
  // after hours of paging.
  CheckMemoryNeed(RunTableBytes(m), UsableMemoryBytes());
  if (!SetUpEpsilonSums(m.FactorLevels, m.NWithin, m.NGroupCells, m.NDV, work.Epsilon)) HaltNoMemory();
  if (!IntArAlloc(work.GroupCounts, m.NGroupCells)) HaltNoMemory();
  work.GroupCounts.Fill(0);

  long long count = 0;
  while (!AtDataEnd(data, work.Scan)) {
    ++count;
    ProcessSubject(m, r, work, data, count);
  }
  WarnSkippedDataLines(work.Scan);
  if (Mod1(count, m.NGroups) != m.NGroups) RecordCountStop(count, m.NGroups);
  CheckGroups(m, r, work);
  Summarize(m, r, work);
  work.Epsilon = EpsilonSums();
}

void ReportNegativeSS() {
  Console& c = Con();
  c.WriteLn();
  c.WriteLn("NEGATIVE SUMS OF SQUARES ENCOUNTERED!");
  c.WriteLn();
  c.WriteLn("This indicates serious rounding or overflow errors.");
  c.WriteLn("ANOVAs For any affected DVs will be meaningless.");
  c.WriteLn("Negative values will be set to 0, and computation will continue.");
  c.WriteLn("Affected sources are listed below:");
  c.WriteLn();
  c.WriteLn("        Number of source      Computed");
  c.WriteLn("DV.     in ANOVA table.     sum of sqrs.");
}

void Summarize(const DesignModel& m, EngineResults& r, AnovaWork& work) {
  zarnel::F fdist;

  FlushEpsilonSums(work.Epsilon);
  ComputeCellMeans(m, r, work);
  ComputeSourceSS(m, r, work);
  ComputeEffectSS(m, work);
  ComputeDf(m, r);

  // Mean squares, each rounded once as the result table takes it; a
  // negative sum of squares (rounding or overflow) is listed on the console
  // and its mean square set to 0.
  // A mean square that is not 0 but below the stored range is stored as 0,
  // and every F ratio it enters becomes a guard value: one warning per DV.
  long long found = 0;
  for (int dv = 1; dv <= m.NDV; ++dv) {
    const FloatStopDV place(m.DVNames[dv]);  // a mean square beyond the stored range names its DV
    bool vanished = false;
    for (long long t = 1; t <= m.NTerms; ++t) {
      const long double ss = work.TermSS[dv][t];
      if (ss >= 0) {
        if (r.TermDf[t] <= 0)
          FatalLine("invalid degrees of freedom (" + Num(r.TermDf[t]) + ") for term " + Num(t) + "; no mean square.");
        r.TermMS[dv][t] = ss / static_cast<long double>(r.TermDf[t]);
        if (ss > 0 && r.TermMS[dv][t] == 0) vanished = true;
      } else {
        if (found == 0) ReportNegativeSS();
        Con().WriteLn(FormatInt(dv, 2) + FormatInt(t, 16) + std::string(15, ' ') + FormatFloat(ss));
        ++found;
        r.TermMS[dv][t] = 0.0L;
      }
    }
    if (vanished) WarnVanishedMeanSquares(m.DVNames[dv]);
  }

  for (long long s = 1; s <= m.NSources; ++s) r.ErrorTermOf[s] = static_cast<int32_t>(m.NSources + Mod1(s, m.NWithinSources));

  // The tests. The F object is given its degrees of freedom only when they
  // differ from those it holds: its distribution depends on nothing else,
  // and most sources of a large design share a few pairs.
  double heldNumer = -1, heldDenom = -1;
  auto setDf = [&](double numer, double denom) {
    if (numer == heldNumer && denom == heldDenom) return;
    fdist.Initialize(numer, denom);
    heldNumer = numer;
    heldDenom = denom;
  };
  IntArray f, w;
  if (!IntArAlloc(f, m.NFactors) || !IntArAlloc(w, m.NWithin)) HaltNoMemory();
  for (int dv = 1; dv <= m.NDV; ++dv) {
    const FloatStopDV place(m.DVNames[dv]);
    RealArray& p = r.SourceP[dv];
    RealArray& ggp = r.SourceGGP[dv];
    RealArray& eps = r.SourceEpsilon[dv];
    for (long long s = 1; s <= m.NSources; ++s) {
      const long double ratio = FRatio(r, dv, s);
      const long long df = r.TermDf[s];
      const long long dfe = r.TermDf[r.ErrorTermOf[s]];
      CheckDf(df, dfe, s);
      setDf(static_cast<double>(df), static_cast<double>(dfe));
      p[s] = fdist.UpperTail(static_cast<double>(ratio));

      MaskToVector(s - 1, m.NFactors, f);
      bool hasWithin = false;
      for (int i = 1; i <= m.NWithin; ++i) {
        w[i] = f[i];
        if (w[i] == 1) hasWithin = true;
      }
      if (!hasWithin || df == 1) {
        ggp[s] = static_cast<long double>(p[s]);
        eps[s] = -1.0L;
        continue;
      }
      for (int i = m.NWithin + 1; i <= m.NFactors; ++i) f[i] = 0;
      const long long k = VectorToSource(m.NFactors, f);  // s's within factors alone
      if (k < s)
        eps[s] = static_cast<long double>(eps[k]);
      else
        eps[s] = SourceEpsilonOf(work.Epsilon, dv, k - 1);
      if (eps[s] < 0) {
        ggp[s] = static_cast<long double>(p[s]);
      } else {
        const long double e = eps[s];
        setDf(static_cast<double>(df * e), static_cast<double>(dfe * e));
        ggp[s] = fdist.UpperTail(static_cast<double>(ratio));
      }
    }
  }
}
