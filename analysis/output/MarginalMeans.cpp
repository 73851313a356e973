#include "analysis/output/MarginalMeans.h"

#include "support/Stop.h"

MarginalMeans::MarginalMeans(const DesignModel& m, const EngineResults& r) : m_(m), r_(r) {
  const long long cells = m.NCells;
  // The means take as many bytes as the sums, within RealArAlloc's limit.
  if (!IntArAlloc(offsets_, cells) || !IntArAlloc(bases_, cells) || !RealArAlloc(sums_, cells) ||
      !means_.TryAllocate(cells))
    HaltNoMemory();
}

// Each list is built factor by factor, lowest first: the entries so far are
// copied once for every further level of the factor, shifted by its step in
// cell numbers, so the lowest factor varies fastest. The two lists hold
// nMeans x nBlocks = NCells entries between them, at most NCells each.
void MarginalMeans::Lay(long long s) {
  const long long cells = m_.NCells;
  int32_t* offsets = offsets_.Data();
  int32_t* bases = bases_.Data();
  long long nMeans = 1;
  long long nBlocks = 1;
  offsets[1] = 0;
  bases[1] = 0;
  long long step = 1;  // the distance between two levels of factor k
  for (int k = 1; k <= m_.NFactors; ++k) {
    const bool inSource = ((s - 1) >> (k - 1) & 1) != 0;
    int32_t* list = inSource ? offsets : bases;
    long long& count = inSource ? nMeans : nBlocks;
    const long long levels = m_.FactorLevels[k];
    if (count * levels > cells) DynArrayIndexFault(count * levels, cells);
    for (long long lv = 1; lv < levels; ++lv)
      for (long long j = 1; j <= count; ++j) list[lv * count + j] = static_cast<int32_t>(list[j] + lv * step);
    count *= levels;
    step *= levels;
  }
  nMeans_ = nMeans;
  nBlocks_ = nBlocks;
  laid_ = s;
}

void MarginalMeans::Compute(long long s, int d) {
  if (laid_ != s) Lay(s);
  const RealArray& cellArray = r_.CellMeans[static_cast<size_t>(d)];
  if (cellArray.Count() < m_.NCells) DynArrayIndexFault(m_.NCells, cellArray.Count());
  // Zero-based views; Lay keeps every cell bases[q] + offsets[j] within
  // 0..NCells-1.
  const StoredReal* cells = cellArray.Data() + 1;
  const int32_t* offsets = offsets_.Data() + 1;
  const int32_t* bases = bases_.Data() + 1;
  StoredReal* sums = sums_.Data() + 1;
  for (long long j = 0; j < nMeans_; ++j) sums[j] = StoredReal();
  for (long long q = 0; q < nBlocks_; ++q) {
    const StoredReal* block = cells + bases[q];
    for (long long j = 0; j < nMeans_; ++j) sums[j] += block[offsets[j]];
  }
  // Dividing by a power of two (a design of two-level factors) is a
  // multiplication by its exact reciprocal, the same quotient for less.
  const long long n = nBlocks_;
  const bool powerOfTwo = (n & (n - 1)) == 0;
  const long double reciprocal = 1.0L / static_cast<long double>(n);
  double* means = means_.Data() + 1;
  for (long long j = 0; j < nMeans_; ++j) {
    const long double sum = sums[j];
    means[j] = StoredReal(powerOfTwo ? sum * reciprocal : sum / static_cast<long double>(n)).Raw();
  }
}
