/*
 * Implements the dense long double matrices of Matrix.h: allocation, freeing, zeroing, transpose,
 * product, row scaling and symmetrising. MatTranspose and MatMul allocate their output themselves,
 * and every allocation failure stops the run through NoRam.
 */
#include "analysis/engine/Matrix.h"

#include <cmath>
#include <stdexcept>

#include "support/Stop.h"

namespace {
[[noreturn]] void NoRam() { HaltWithReason("not enough RAM available."); }
}  // namespace

void MatAlloc(Matrix& m, long long rows, long long cols) {
  m.Rows = rows;
  m.Cols = cols;
  if (!PtrArAlloc(m.RowPtrs, rows)) NoRam();
  for (long long i = 1; i <= rows; ++i)
    if (!LongArAlloc(m.RowPtrs[i], cols)) NoRam();
}

void MatFree(Matrix& m) {
  // A matrix whose row array is not valid has no rows to free.
  if (!m.RowPtrs.Valid()) return;
  for (long long i = m.Rows; i >= 1; --i) m.RowPtrs[i].Free();
  PtrArFree(m.RowPtrs, m.Rows);
  m.Rows = 0;
  m.Cols = 0;
}

void MatZero(Matrix& m) {
  for (long long i = 1; i <= m.Rows; ++i) m.RowPtrs[i].Fill(0.0L);
}

void MatTranspose(const Matrix& a, Matrix& b) {
  MatAlloc(b, a.Cols, a.Rows);
  for (long long i = 1; i <= a.Rows; ++i)
    for (long long j = 1; j <= a.Cols; ++j) b.At(j, i) = a.At(i, j);
}

void MatMul(const Matrix& x, const Matrix& y, Matrix& z) {
  if (x.Rows != y.Cols) throw std::logic_error("MatMul: inner dimensions differ");
  // Element (j, i) of z is row j of y times column i of x: y 2 x 3 and x 3 x 4 give z 2 x 4.
  MatAlloc(z, y.Rows, x.Cols);
  for (long long i = 1; i <= x.Cols; ++i)
    for (long long j = 1; j <= y.Rows; ++j) {
      const LongArray& yr = y.Row(j);
      long double sum = 0;
      for (long long k = 1; k <= x.Rows; ++k) sum += x.At(k, i) * yr[k];
      z.At(j, i) = sum;
    }
}

void MatNormalizeRows(Matrix& m) {
  for (long long i = 1; i <= m.Rows; ++i) {
    LongArray& row = m.Row(i);
    long double s = 0;
    for (long long j = 1; j <= m.Cols; ++j) s += row[j] * row[j];
    // The sum of squares is 0 only when every element of the row is 0.
    if (s == 0) HaltWithReason("Cannot normalize a row of zeros.");
    const long double norm = std::sqrt(s);
    for (long long j = 1; j <= m.Cols; ++j) row[j] = row[j] / norm;
  }
}

void MatSymmetrify(Matrix& m) {
  if (m.Cols != m.Rows) HaltWithReason("Cannot symmetrify a non-square matrx.");
  // Only the upper elements (j > i) are written, each from its mirror below the diagonal.
  for (long long i = 1; i <= m.Cols; ++i)
    for (long long j = i + 1; j <= m.Rows; ++j) m.At(i, j) = m.At(j, i);
}
