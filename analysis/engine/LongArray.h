// Tables of long doubles: the engine's running sums and the intermediate
// values of its summary. The stored real of the result tables keeps 40
// significant bits; every sum of squares of the analysis is a difference of
// much larger sums (raw sums of squares less the sums of squares of the
// sources they contain, cross-products less products of means), and a
// difference loses as many significant bits as the ratio of the sums to it
// has. Held at 40 bits, a small interaction beside a large main effect comes
// out wrong in its first digit; held at 64 bits, the loss is the same but
// what remains is good to the 40 bits of the result tables. So the sums and
// every step between them and a result stay long double, and only a result
// is rounded, once, when the result tables take it.
#pragma once

#include "support/DynArray.h"

using LongArray = DynArray<long double>;

// Allocates a[1..n] of zeros. Each of these tables stands beside a stored
// table of the same size, so the stored reals' limit applies (a count above
// it stops the run through HaltTooBig with the name "RealArAlloc"); false
// when the system refuses the memory, which the caller treats as fatal.
inline bool LongArAlloc(LongArray& a, long long n) {
  if (n < 0 || n > kRealArMax) HaltTooBig("RealArAlloc");
  return a.TryAllocate(n);
}
