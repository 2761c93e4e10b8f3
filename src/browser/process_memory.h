#ifndef SRC_BROWSER_PROCESS_MEMORY_H_
#define SRC_BROWSER_PROCESS_MEMORY_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace vireo {

// What a process holds in memory, in KB, as the system counts it.
struct ProcessMemoryFigures {
  uint64_t resident_set = 0;
  // Anonymous pages only this process maps.
  uint64_t private_bytes = 0;
  // File-backed and shared-memory pages.
  uint64_t shared = 0;
};

// The figures of the process `pid` (0: this process); empty when the
// process is gone or the system does not say.
std::optional<ProcessMemoryFigures> ReadProcessMemoryFigures(pid_t pid);

}  // namespace vireo

#endif  // SRC_BROWSER_PROCESS_MEMORY_H_
