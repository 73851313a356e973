// The Greenhouse-Geisser epsilon. Within-subject F tests assume sphericity
// of the repeated measures; for every source that involves within factors
// and has more than one degree of freedom the P value is corrected by
// multiplying both degrees of freedom by epsilon, estimated from the
// pooled covariance matrix of the within cells.
#pragma once

#include "analysis/engine/LongArray.h"
#include "analysis/engine/Matrix.h"
#include "support/DynArray.h"

// Turns the accumulated cross-products of a DV (lower triangle of m: the sum
// over all subjects of x(i) x x(j), within cells numbered factor 1 fastest)
// into the pooled within-group covariance matrix divided by the number of
// subjects n x g: subtracts n x mean(i) x mean(j) for each of the g groups
// (means: the cell means of the same values x, group by group) and divides
// by n and g. The values x may be the scores less any one constant: the
// covariances do not change. Only the lower triangle is computed;
// MatSymmetrify completes it.
void CrossProductsToCovariance(Matrix& m, long long g, long long n, const LongArray& means);

// Box's epsilon (tr S)^2 / (k tr(S^2)) of the within source made of the
// within factors i with w[i] = 1 (i = 1..nWithin, levels[i] levels each),
// S = A M A' with A the k orthonormal contrasts of the source built from
// Helmert contrasts per factor. When epsilon would be 0.1 or less (also for
// a zero matrix) the console gets "WARNING: GGEpsilon too small: set to
// .1." and 0.1 is returned. The value is not rounded: the caller stores it.
// Lack of memory stops the run through HaltWithReason ("not enough RAM
// available.").
long double GGEpsilon(const IntArray& levels, const IntArray& w, int nWithin, const Matrix& m);
