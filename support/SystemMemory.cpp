#include "support/SystemMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// The physical memory, or the address space left to the process where that
// is smaller (a 32-bit process, a job object's limit).
long long UsableMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 0;
  unsigned long long bytes = status.ullTotalPhys;
  if (status.ullTotalVirtual != 0 && status.ullTotalVirtual < bytes) bytes = status.ullTotalVirtual;
  return static_cast<long long>(bytes);
}

#else

long long UsableMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  long long bytes = static_cast<long long>(pages) * pageSize;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<unsigned long long>(limit.rlim_cur) < static_cast<unsigned long long>(bytes))
    bytes = static_cast<long long>(limit.rlim_cur);
  return bytes;
}

#endif
