#include "analysis/output/SumKernels.h"

#include <type_traits>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORV_X86 1
#endif

static_assert(sizeof(StoredReal) == sizeof(double) && std::is_standard_layout_v<StoredReal>,
              "a stored real is its double");

namespace {

// The bits of the double sum's test (see the header): the 13 bits below a
// stored real's 40, the pattern of a halfway sum, the exponent field, and
// the exponent fields just outside 2^-128 .. 2^126.
constexpr uint64_t kDropped = 0x1FFF;
constexpr uint64_t kHalfway = 0x1000;
constexpr uint64_t kExponent = 0x7FF0000000000000;
constexpr int64_t kBelowRange = int64_t{1023 - 128 - 1} << 52;
constexpr int64_t kAboveRange = int64_t{1023 + 126} << 52;
// Exponent fields 13 apart: two stored reals whose exponents differ by at
// most 12 add exactly in a double (40 + 12 + 1 bits).
constexpr int64_t kGapBeyond = int64_t{13} << 52;

void AddScalar(const StoredReal* cells, const int32_t* offsets, long long nMeans, const int32_t* bases, long long from,
               long long nBlocks, StoredReal* sums) {
  for (long long j = 0; j < nMeans; ++j) {
    StoredReal sum = sums[j];  // in a register through the blocks
    const StoredReal* mean = cells + offsets[j];
    for (long long q = from; q < nBlocks; ++q) sum += mean[bases[q]];
    sums[j] = sum;
  }
}

#if defined(QUORV_X86)

// Two sums at a time with SSE2, which every x86-64 processor has. Without
// 64-bit comparisons the test looks at 32-bit halves: the dropped bits lie
// in the low half, the exponent in the high half.
void AddPairs(const StoredReal* cells, const int32_t* offsets, long long nMeans, const int32_t* bases, long long from,
              long long nBlocks, StoredReal* sums) {
  const __m128i dropped = _mm_set1_epi64x(kDropped);
  const __m128i halfway = _mm_set1_epi64x(kHalfway);
  const __m128i exponent = _mm_set1_epi64x(static_cast<int64_t>(kExponent));
  const __m128i below = _mm_set1_epi64x(kBelowRange);
  const __m128i above = _mm_set1_epi64x(kAboveRange);
  const __m128i beyond = _mm_set1_epi64x(kGapBeyond);
  const __m128i minusBeyond = _mm_set1_epi64x(-kGapBeyond);
  double* raw = reinterpret_cast<double*>(sums);
  for (long long q = from; q < nBlocks; ++q) {
    const double* block = reinterpret_cast<const double*>(cells + bases[q]);
    long long j = 0;
    for (; j + 1 < nMeans; j += 2) {
      const __m128d c = _mm_loadh_pd(_mm_load_sd(block + offsets[j]), block + offsets[j + 1]);
      const __m128d a = _mm_loadu_pd(raw + j);
      const __m128i d = _mm_castpd_si128(_mm_add_pd(a, c));
      const __m128i isHalfway = _mm_cmpeq_epi32(_mm_and_si128(d, dropped), halfway);
      const __m128i e = _mm_and_si128(d, exponent);
      const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi32(e, below), _mm_cmpgt_epi32(above, e));
      const __m128i gap = _mm_sub_epi64(_mm_and_si128(_mm_castpd_si128(a), exponent),
                                        _mm_and_si128(_mm_castpd_si128(c), exponent));
      const __m128i exact = _mm_and_si128(_mm_cmpgt_epi32(gap, minusBeyond), _mm_cmpgt_epi32(beyond, gap));
      // lane k is fine when its high half is in range and its low half is
      // not halfway or its sum exact
      const __m128i bad = _mm_andnot_si128(_mm_srli_epi64(exact, 32), isHalfway);
      const int fine = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(bad, _mm_srli_epi64(inRange, 32))));
      if (fine == 5) [[likely]] {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(raw + j),
                         _mm_andnot_si128(dropped, _mm_add_epi64(d, halfway)));
      } else {
        sums[j] += cells[bases[q] + offsets[j]];
        sums[j + 1] += cells[bases[q] + offsets[j + 1]];
      }
    }
  }
  // the last mean, if any
  const long long done = nMeans & ~1LL;
  AddScalar(cells, offsets + done, nMeans - done, bases, from, nBlocks, sums + done);
}

// Four sums at a time with AVX2. The addends are loaded one by one, which
// measured faster than a gather of four.
[[gnu::target("avx2")]] void AddQuads(const StoredReal* cells, const int32_t* offsets, long long nMeans,
                                      const int32_t* bases, long long from, long long nBlocks, StoredReal* sums) {
  const __m256i dropped = _mm256_set1_epi64x(kDropped);
  const __m256i halfway = _mm256_set1_epi64x(kHalfway);
  const __m256i exponent = _mm256_set1_epi64x(static_cast<int64_t>(kExponent));
  const __m256i below = _mm256_set1_epi64x(kBelowRange);
  const __m256i above = _mm256_set1_epi64x(kAboveRange);
  const __m256i beyond = _mm256_set1_epi64x(kGapBeyond);
  const __m256i minusBeyond = _mm256_set1_epi64x(-kGapBeyond);
  double* raw = reinterpret_cast<double*>(sums);
  for (long long q = from; q < nBlocks; ++q) {
    const double* block = reinterpret_cast<const double*>(cells + bases[q]);
    long long j = 0;
    for (; j + 3 < nMeans; j += 4) {
      const __m128d c01 = _mm_loadh_pd(_mm_load_sd(block + offsets[j]), block + offsets[j + 1]);
      const __m128d c23 = _mm_loadh_pd(_mm_load_sd(block + offsets[j + 2]), block + offsets[j + 3]);
      const __m256d c = _mm256_insertf128_pd(_mm256_castpd128_pd256(c01), c23, 1);
      const __m256d a = _mm256_loadu_pd(raw + j);
      const __m256i d = _mm256_castpd_si256(_mm256_add_pd(a, c));
      const __m256i isHalfway = _mm256_cmpeq_epi64(_mm256_and_si256(d, dropped), halfway);
      const __m256i e = _mm256_and_si256(d, exponent);
      const __m256i inRange = _mm256_and_si256(_mm256_cmpgt_epi64(e, below), _mm256_cmpgt_epi64(above, e));
      const __m256i gap = _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(a), exponent),
                                           _mm256_and_si256(_mm256_castpd_si256(c), exponent));
      const __m256i exact = _mm256_and_si256(_mm256_cmpgt_epi64(gap, minusBeyond), _mm256_cmpgt_epi64(beyond, gap));
      const __m256i bad = _mm256_andnot_si256(exact, isHalfway);
      const int fine = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_andnot_si256(bad, inRange)));
      if (fine == 0xF) [[likely]] {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(raw + j),
                            _mm256_andnot_si256(dropped, _mm256_add_epi64(d, halfway)));
      } else {
        for (long long k = j; k < j + 4; ++k) sums[k] += cells[bases[q] + offsets[k]];
      }
    }
  }
  // the last means by twos (each sum still takes its blocks in order)
  const long long done = nMeans & ~3LL;
  if (done < nMeans) AddPairs(cells, offsets + done, nMeans - done, bases, from, nBlocks, sums + done);
}

// Eight sums at a time with AVX-512F, the addends gathered by their offsets.
[[gnu::target("avx512f")]] void AddOctets(const StoredReal* cells, const int32_t* offsets, long long nMeans,
                                          const int32_t* bases, long long from, long long nBlocks, StoredReal* sums) {
  const __m512i dropped = _mm512_set1_epi64(kDropped);
  const __m512i kept = _mm512_set1_epi64(static_cast<int64_t>(~kDropped));
  const __m512i halfway = _mm512_set1_epi64(kHalfway);
  const __m512i exponent = _mm512_set1_epi64(static_cast<int64_t>(kExponent));
  const __m512i lowest = _mm512_set1_epi64(kBelowRange + (int64_t{1} << 52));
  const __m512i span = _mm512_set1_epi64(kAboveRange - kBelowRange - (int64_t{1} << 52));
  // exact: -12 <= gap <= 12, as gap + 12 below 25 unsigned
  const __m512i gapShift = _mm512_set1_epi64(kGapBeyond - (int64_t{1} << 52));
  const __m512i gapSpan = _mm512_set1_epi64(2 * kGapBeyond - (int64_t{1} << 52));
  double* raw = reinterpret_cast<double*>(sums);
  for (long long q = from; q < nBlocks; ++q) {
    const double* block = reinterpret_cast<const double*>(cells + bases[q]);
    long long j = 0;
    for (; j + 7 < nMeans; j += 8) {
      const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + j));
      const __m512d c = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, at, block, 8);
      const __m512d a = _mm512_loadu_pd(raw + j);
      const __m512i d = _mm512_castpd_si512(_mm512_add_pd(a, c));
      const __mmask8 isHalfway = _mm512_cmpeq_epi64_mask(_mm512_and_si512(d, dropped), halfway);
      // lowest <= e < lowest + span, unsigned after the shift down
      const __mmask8 inRange =
          _mm512_cmplt_epu64_mask(_mm512_sub_epi64(_mm512_and_si512(d, exponent), lowest), span);
      const __m512i gap = _mm512_sub_epi64(_mm512_and_si512(_mm512_castpd_si512(a), exponent),
                                           _mm512_and_si512(_mm512_castpd_si512(c), exponent));
      const __mmask8 exact = _mm512_cmplt_epu64_mask(_mm512_add_epi64(gap, gapShift), gapSpan);
      const __mmask8 fine = inRange & ~(isHalfway & ~exact);
      if (fine == 0xFF) [[likely]] {
        _mm512_storeu_si512(raw + j, _mm512_and_si512(_mm512_add_epi64(d, halfway), kept));
      } else {
        for (long long k = j; k < j + 8; ++k) sums[k] += cells[bases[q] + offsets[k]];
      }
    }
  }
  // the last means by fours and twos
  const long long done = nMeans & ~7LL;
  if (done < nMeans) AddQuads(cells, offsets + done, nMeans - done, bases, from, nBlocks, sums + done);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

bool SumKernelAvailable(SumKernel kernel) {
#if defined(QUORV_X86)
  if (kernel == SumKernel::Quads) return HasAvx2();
  if (kernel == SumKernel::Octets) return HasAvx512();
  return true;
#else
  return kernel == SumKernel::Best || kernel == SumKernel::Scalar;
#endif
}

void AddCellsToSums(const StoredReal* cells, const int32_t* offsets, long long nMeans, const int32_t* bases,
                    long long from, long long nBlocks, StoredReal* sums, SumKernel kernel) {
#if defined(QUORV_X86)
  if (kernel == SumKernel::Best)
    kernel = HasAvx512() ? SumKernel::Octets : HasAvx2() ? SumKernel::Quads : SumKernel::Pairs;
  if (kernel == SumKernel::Octets && HasAvx512()) return AddOctets(cells, offsets, nMeans, bases, from, nBlocks, sums);
  if (kernel == SumKernel::Quads && HasAvx2()) return AddQuads(cells, offsets, nMeans, bases, from, nBlocks, sums);
  if (kernel == SumKernel::Pairs) return AddPairs(cells, offsets, nMeans, bases, from, nBlocks, sums);
#endif
  AddScalar(cells, offsets, nMeans, bases, from, nBlocks, sums);
}
