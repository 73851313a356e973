/*
 * Holds the stop paths of the dynamic arrays and three allocators. Each allocator checks its count
 * against its limit through one template before allocating.
 */
#include "support/DynArray.h"

#include <string>

#include "support/Console.h"
#include "support/Stop.h"

// The fault goes to standard error with the program name, while HaltTooBig writes to standard
// output.
void DynArrayIndexFault(long long index, long long n) {
  Con().ErrLn(ProgramName() + ": internal error: index " + std::to_string(index) +
              " outside a table of " + std::to_string(n) + " elements");
  StopRun(1);
}

void HaltTooBig(const std::string& name) {
  Con().WriteLn("HALTING! -- Structure too big");
  Con().WriteLn(name);
  StopRun(1);
}

namespace {
template <class T>
bool Alloc(DynArray<T>& a, long long n, long long max, const char* name) {
  // The allocator's name passed here becomes the second line of the halt message.
  if (n < 0 || n > max) HaltTooBig(name);
  return a.TryAllocate(n);
}
}  // namespace

bool IntArAlloc(IntArray& a, long long n) { return Alloc(a, n, kIntArMax, "IntArAlloc"); }
bool RealArAlloc(RealArray& a, long long n) { return Alloc(a, n, kRealArMax, "RealArAlloc"); }
bool Str80ArAlloc(Str80Array& a, long long n) { return Alloc(a, n, kStr80ArMax, "Str80ArAlloc"); }

