// Dynamic arrays: every table whose size depends on the input lives in one
// of these, used from index 1 to N (element 0 exists and is never used).
//
// The four allocators keep the size limits of the programs' files and
// history: N + 1 elements of the type's size must fit into 65535 bytes. A
// count above the limit (or a negative count) stops the run through
// HaltTooBig with the allocator's name, whatever memory there is. Otherwise
// the allocator asks the system for the block and returns false when the
// system refuses it; the caller then stops through HaltNoMemory (or, in the
// collator, HaltWithReason). Counts are taken as 64-bit values so that a
// product of design sizes never wraps before it is checked.
//
// Indexing outside 0..N is a fault in the program, never in the input: it
// stops with an internal error instead of reading or writing past the block.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "support/Stop.h"
#include "support/StoredReal.h"

template <class T>
class DynArray {
 public:
  DynArray() = default;
  long long Count() const { return n_; }
  bool Valid() const { return p_ != nullptr; }
  T& operator[](long long i) {
    if (i < 0 || i > n_) [[unlikely]]
      DynArrayIndexFault(i, n_);
    return p_[i];
  }
  const T& operator[](long long i) const {
    if (i < 0 || i > n_) [[unlikely]]
      DynArrayIndexFault(i, n_);
    return p_[i];
  }
  // Raw access to elements 0..N for hot loops that check their bounds once.
  T* Data() { return p_.get(); }
  const T* Data() const { return p_.get(); }
  void Fill(const T& v) {
    for (long long i = 0; i <= n_; ++i) p_[i] = v;
  }

  // Gives back the block (the free routines).
  void Free() {
    p_.reset();
    n_ = -1;
  }

  // The allocation: N + 1 default-constructed elements, or false when the
  // system refuses the memory.
  bool TryAllocate(long long n) {
    p_.reset(new (std::nothrow) T[static_cast<size_t>(n) + 1]());
    n_ = p_ ? n : -1;
    return p_ != nullptr;
  }

 private:
  std::unique_ptr<T[]> p_;
  long long n_ = -1;
};

// Element types of the families (pointer arrays hold any DynArray).
// Integers are kept as 32-bit values (a table of 16-bit integers from the
// files never wraps in computation); the limits are those of the 16-bit
// family.
using IntArray = DynArray<int32_t>;
using RealArray = DynArray<StoredReal>;
using Str80Array = DynArray<std::string>;  // each element at most 80 characters

// The largest N of each allocator.
inline constexpr long long kPtrArMax = 16382;
inline constexpr long long kStr80ArMax = 808;
inline constexpr long long kIntArMax = 32766;
inline constexpr long long kRealArMax = 10921;

bool IntArAlloc(IntArray& a, long long n);
bool RealArAlloc(RealArray& a, long long n);
bool Str80ArAlloc(Str80Array& a, long long n);
// Pointer arrays hold other dynamic arrays (or any per-slot table).
template <class T>
bool PtrArAlloc(DynArray<T>& a, long long n) {
  if (n < 0 || n > kPtrArMax) HaltTooBig("PtrArAlloc");
  return a.TryAllocate(n);
}

template <class T>
void PtrArFree(DynArray<T>& a, long long) {
  a.Free();
}

// Cuts a text to the 80 characters that a text element holds.
inline std::string Str80(std::string s) {
  if (s.size() > 80) s.resize(80);
  return s;
}

