/*
 * Reads the data file one record at a time and turns each record into a subject vector.
 * SkipToDataLine and AtDataEnd move between data lines and count, in DataScan, the skipped lines
 * that look like data. ReadSubject fills buffer[1..], and SubjectGroup maps the record count to a
 * group. ReshapeSubject runs one step per dimension, switching between two arrays and keeping
 * ReshapeScratch across subjects.
 */
#include "analysis/engine/SubjectReader.h"

#include <cmath>
#include <string>
#include <utility>

#include "analysis/engine/Indexing.h"
#include "analysis/engine/Reports.h"
#include "support/Console.h"
#include "support/Stop.h"

namespace {

bool LooksLikeData(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '\t';
}

}  // namespace

void SkipToDataLine(TextReader& f, DataScan& scan) {
  // Any start value other than a blank makes the loop run at least once, so the rest of the
  // current line is always passed over first.
  int c = '*';
  while (c != ' ') {
    if (f.Eof()) return;
    f.SkipLine();
    const long line = f.Line();
    // Reading the first character consumes it, which leaves a data line at its second character. A
    // line that starts like data is counted but still passed over.
    c = f.ReadChar();
    if (LooksLikeData(c)) {
      if (scan.dataLikeSkipped == 0) scan.firstDataLikeLine = line;
      ++scan.dataLikeSkipped;
    }
  }
}

bool AtDataEnd(TextReader& f, DataScan& scan) {
  for (;;) {
    // False means that a value is waiting on this line. At a line end, the next data line is
    // sought and the loop repeats in case that line holds only blanks.
    if (!f.SeekEoln()) return false;  // a value follows on this line
    if (f.Eof()) return true;
    SkipToDataLine(f, scan);
    if (f.Eof()) return true;
  }
}

void ReadSubject(TextReader& f, const DesignModel& m, RealArray& buffer, long long subject, DataScan& scan) {
  (void)buffer[static_cast<long long>(m.LinesPerSubject) * m.DVsPerLine];
  StoredReal* value = buffer.Data();
  for (int line = 1; line <= m.LinesPerSubject; ++line) {
    for (int pos = 1; pos <= m.DVsPerLine; ++pos) {
      const long double v = f.ReadReal();
      if (f.MissingNumber()) {
        Con().WriteLn("ERROR: the data file ends inside the record of subject " + std::to_string(subject) + ".");
        StopRun(1);
      }
      *++value = v;
    }
    // After each line's values, the rest of the line is dropped, so extra numbers on a data line
    // are ignored.
    SkipToDataLine(f, scan);
  }
}

long long SubjectGroup(const DesignModel& m, long long subject, long long nGroupCells) {
  // With ByGroupOn and ByGroup = 3, subjects 1 to 3 are group 1, and subject 7 is (7 - 1) / 3 + 1
  // = 3. Otherwise consecutive subjects cycle through the NGroups groups.
  long long group = m.ByGroupOn ? (subject - 1) / m.ByGroup + 1 : Mod1(subject, m.NGroups);
  long long limit = nGroupCells;
  if (m.GroupCodesOn) {
    // A group past the end of GroupMap stays unmapped and the limit drops to the map's size, so
    // the check below always reports it.
    if (group > m.GroupMap.Count()) {
      limit = m.GroupMap.Count();
    } else {
      group = m.GroupMap[group];
    }
  }
  if (group > limit)
    ReportDesignMismatch("group of subject " + std::to_string(subject) + ": " + std::to_string(group) + " <> 1.." +
                         std::to_string(limit));
  return group;
}

long double Transform(int code, long double v) {
  // The constants are the program's own: 3.1E-5 and 32258 guard the
  // inverses, 0.9999 and 3.5 bound Fisher's z, 3.14159 is arcsin of 100 %.
  constexpr long double kTiny = 3.1E-5L;
  constexpr long double kHuge = 32258.0L;
  switch (code) {
    case kTransNone:
      return v;
    case kTransLnX:
      if (v <= 0) ReportRangeError("log", v);
      return std::log(v);
    case kTransLnSqrX:
      if (v == 0) ReportRangeError("log of square", v);
      return std::log(v * v);
    case kTransSqrtX:
      if (v < 0) ReportRangeError("Sqrt", v);
      return std::sqrt(v);
    case kTransInverse:
      if (std::fabs(v) <= kTiny) return kHuge;
      return 1.0L / v;
    case kTransRToZ:
      // Fisher's z is used for |r| < 0.9999. Beyond that, the result is clipped to +3.5 or -3.5
      // according to the sign.
      if (std::fabs(v) < 0.9999L) return 0.5L * (std::log(1.0L + v) - std::log(1.0L - v));
      return v > 0 ? 3.5L : -3.5L;
    case kTransArcsinPc: {
      if (v < 0 || v > 100) ReportRangeError("Arcsin", v);
      // At exactly 100 %, sqrt(1 - tt * tt) below would be zero. For 50 %, t = sqrt(0.5), the
      // arcsine is pi/4 and the result is pi/2.
      if (v == 100) return 3.14159L;
      // 2 arcsin(sqrt(p)) in radians for a percentage p.
      const StoredReal t = std::sqrt(v / 100.0L);
      const long double tt = t;
      return 2.0L * std::atan(tt / std::sqrt(1.0L - tt * tt));
    }
    case kTransSqrtXHalf:
      if (v < -0.5L) ReportRangeError("Sqrt(V+0.5)", v);
      return std::sqrt(v + 0.5L);
    case kTransLnXPlus1:
      if (v <= -1) ReportRangeError("log(V+1)", v);
      return std::log(v + 1.0L);
    case kTransInvXPlus1:
      if (std::fabs(v + 1.0L) <= kTiny) return kHuge;
      return 1.0L / (v + 1.0L);
    default:
      return v + code;  // any other code adds itself
  }
}

void ApplyTransforms(long long outer, long long inner, const IntArray& codes, RealArray& values) {
  long long k = 0;
  for (long long o = 1; o <= outer; ++o)
    for (long long j = 1; j <= inner; ++j) {
      ++k;
      // codes is indexed by the inner position only, so each outer block reuses the same codes.
      values[k] = Transform(codes[j], values[k]);
    }
}

void RotateLeft(int n, const IntArray& src, IntArray& dst) {
  if (n < 1) return;
  const int32_t first = src[1];
  // With sizes (2, 3, 4), the result is (3, 4, 2), and n rotations restore the order.
  for (int i = 2; i <= n; ++i) dst[i - 1] = src[i];
  dst[n] = first;
}

namespace {

// One reshaping step: the current dimension is position 1 of the input
// index (sizes in) and position n of the output index (sizes out).
struct Step {
  int n;
  const RealArray& src;
  RealArray& dst;
  IntArray& in;
  IntArray& out;
  ReshapeScratch& s;
};

void PassDimension(Step& st) {
  bool restart = true;
  while (NextIndex(restart, st.n, st.s.idxIn, st.in, st.s.order)) {
    RotateLeft(st.n, st.s.idxIn, st.s.idxOut);
    st.dst[CellIndex(st.n, st.s.idxOut, st.out)] = st.src[CellIndex(st.n, st.s.idxIn, st.in)];
  }
}

void TranslateLevels(Step& st, const IntArray& record) {
  long long cells = 1;
  for (int i = 1; i <= st.n; ++i) cells *= st.in[i];
  // count only grows and is reused by later subjects that have the same number of cells or fewer.
  if (st.s.countCap < cells) {
    if (!IntArAlloc(st.s.count, cells)) HaltNoMemory();
    st.s.countCap = cells;
  }
  for (long long c = 1; c <= cells; ++c) {
    st.s.count[c] = 0;
    st.dst[c] = 0.0L;
  }
  int32_t maxCode = 0;
  bool restart = true;
  while (NextIndex(restart, st.n, st.s.idxIn, st.in, st.s.order)) {
    // record[1] holds the kind, so the code of input level L is record[L + 1]. Code 0 drops the
    // level, and a negative code subtracts the value without counting it.
    int32_t c = record[st.s.idxIn[1] + 1];
    if (c == 0) continue;
    int sign = 1;
    if (c < 0) {
      sign = -1;
      c = -c;
    }
    RotateLeft(st.n, st.s.idxIn, st.s.idxOut);
    st.s.idxOut[st.n] = c;
    if (c > maxCode) maxCode = c;
    const long long cell = CellIndex(st.n, st.s.idxOut, st.out);
    if (sign > 0) st.s.count[cell] = st.s.count[cell] + 1;
    st.dst[cell] += sign * static_cast<long double>(st.src[CellIndex(st.n, st.s.idxIn, st.in)]);
  }
  // The output dimension gets as many levels as the largest code seen.
  st.out[st.n] = maxCode;
  // The mean of the levels with the same positive code; levels reached only
  // by negative codes keep their plain sum.
  for (long long c = 1; c <= cells; ++c)
    if (st.s.count[c] > 0) st.dst[c] = st.dst[c] / static_cast<long double>(st.s.count[c]);
}

void CombineLevels(Step& st, const IntArray& record) {
  // For kind 2, record[2] is the number of output levels; for each level a term count t follows,
  // then t pairs of (level, coefficient).
  const int32_t m = record[2];
  st.out[st.n] = m;
  bool restart = true;
  while (NextIndex(restart, st.n, st.s.idxIn, st.in, st.s.combineOrder)) {
    long long pos = 3;
    for (int32_t l = 1; l <= m; ++l) {
      const int32_t t = record[pos++];
      StoredReal value;
      for (int32_t p = 1; p <= t; ++p) {
        const int32_t level = record[pos++];
        const int32_t coefficient = record[pos++];
        st.s.idxIn[1] = level;
        value += coefficient * static_cast<long double>(st.src[CellIndex(st.n, st.s.idxIn, st.in)]);
      }
      RotateLeft(st.n, st.s.idxIn, st.s.idxOut);
      st.s.idxOut[st.n] = l;
      st.dst[CellIndex(st.n, st.s.idxOut, st.out)] = value;
    }
  }
}

}  // namespace

RealArray& ReshapeSubject(RealArray& input, RealArray& other, int n, const IntArray& sizes,
                          const DynArray<IntArray>& records, ReshapeScratch& s) {
  if (s.nCap < n) {
    if (!IntArAlloc(s.inSizes, n) || !IntArAlloc(s.outSizes, n) || !IntArAlloc(s.idxIn, n) ||
        !IntArAlloc(s.idxOut, n) || !IntArAlloc(s.order, n) || !IntArAlloc(s.combineOrder, n))
      HaltNoMemory();
    s.nCap = n;
  }
  for (int i = 1; i <= n; ++i) {
    s.inSizes[i] = sizes[i];
    s.order[i] = i;
    s.combineOrder[i] = i == 1 ? 0 : i;
  }
  RealArray* src = &input;
  RealArray* dst = &other;
  IntArray* in = &s.inSizes;
  IntArray* out = &s.outSizes;
  for (int i = 1; i <= n; ++i) {
    RotateLeft(n, *in, *out);
    Step st{n, *src, *dst, *in, *out, s};
    const bool hasRecord = records.Valid() && i <= records.Count() && records[i].Valid();
    if (!hasRecord)
      PassDimension(st);
    else if (records[i][1] == kCodeList)
      TranslateLevels(st, records[i]);
    else
      CombineLevels(st, records[i]);
    // Swapping makes this step's output the next step's input, so after the loop src names the
    // array that holds the result.
    std::swap(in, out);
    std::swap(src, dst);
  }
  return *src;
}
