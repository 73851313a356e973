#include "support/SystemMemory.h"

#include <sys/resource.h>
#include <unistd.h>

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
