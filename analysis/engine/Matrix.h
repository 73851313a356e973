// A small unit of dense real matrices: a covariance matrix of the within
// cells and the contrast algebra of the Greenhouse-Geisser epsilon in its
// covariance form (the run itself keeps no matrix of all within cells: see
// Epsilon.h). Each row is its own dynamic array, reached through an array of
// rows; element M[i][j] is row i, column j, from 1. The elements are long
// doubles: the matrices hold running sums (cross-products) and the
// intermediate values of epsilon, never a result that is printed (see
// LongArray.h).
//
// Every allocation failure stops the run through HaltWithReason with the
// reason "not enough RAM available." (a size beyond the allocators' limits
// through HaltTooBig).
#pragma once

#include "analysis/engine/LongArray.h"
#include "support/DynArray.h"

struct Matrix {
  long long Rows = 0;
  long long Cols = 0;
  DynArray<LongArray> RowPtrs;  // [1..Rows], each [1..Cols]

  long double& At(long long i, long long j) { return RowPtrs[i][j]; }
  const long double& At(long long i, long long j) const { return RowPtrs[i][j]; }
  LongArray& Row(long long i) { return RowPtrs[i]; }
  const LongArray& Row(long long i) const { return RowPtrs[i]; }
};

// Sets Rows and Cols and allocates the rows; elements are 0.
void MatAlloc(Matrix& m, long long rows, long long cols);
// Frees rows Rows down to 1, then the array of rows.
void MatFree(Matrix& m);
// Every element := 0.
void MatZero(Matrix& m);
// Allocates b as a.Cols x a.Rows with b[j][i] := a[i][j].
void MatTranspose(const Matrix& a, Matrix& b);
// Allocates z as y.Rows x x.Cols and sets z := y x x (the right-hand factor
// comes first). x.Rows must equal y.Cols.
void MatMul(const Matrix& x, const Matrix& y, Matrix& z);
// Scales every row to Euclidean length 1. A row of zeros stops the run
// through HaltWithReason ("Cannot normalize a row of zeros.").
void MatNormalizeRows(Matrix& m);
// Copies the lower triangle into the upper one. A matrix that is not square
// stops the run through HaltWithReason ("Cannot symmetrify a non-square
// matrx.", spelled so).
void MatSymmetrify(Matrix& m);
