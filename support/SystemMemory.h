// What memory the machine offers a run, asked of the operating system once
// the size of a run's tables is known and before they are filled.
#pragma once

// The bytes of memory this process may use: the machine's physical memory,
// or the process's address-space limit when one is set and smaller. 0 when
// the system does not tell (the caller then checks nothing).
long long UsableMemoryBytes();
