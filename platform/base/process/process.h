#ifndef PLATFORM_BASE_PROCESS_PROCESS_H_
#define PLATFORM_BASE_PROCESS_PROCESS_H_

#include <sys/types.h>

#include "platform/base/time/time.h"

namespace base {

using ProcessId = pid_t;

// A child process known by a process descriptor (a pidfd) kept from its
// launch: signals go through the descriptor, so they never reach another
// process that reuses the id. Move-only; owns the descriptor.
class Process {
 public:
  Process() = default;
  // Takes `pidfd` (may be -1: the process cannot be signalled).
  Process(ProcessId pid, int pidfd);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  bool IsValid() const { return pid_ > 0; }
  ProcessId Pid() const { return pid_; }
  // Another object for the same process, with a descriptor of its own.
  Process Duplicate() const;
  // Ends the process at once (SIGKILL through the descriptor); `exit_code`
  // has no meaning on this system. False when it cannot be signalled or has
  // already been reaped. With `wait`, waits until it has ended.
  bool Terminate(int exit_code, bool wait) const;
  // Waits up to `timeout` for the process to end, without reaping it; true
  // once it has ended.
  bool WaitForExitWithTimeout(base::TimeDelta timeout) const;

 private:
  void Close();

  ProcessId pid_ = 0;
  int pidfd_ = -1;
};

// A process descriptor for `pid`, a child of this process; -1 on failure.
int OpenProcessDescriptor(ProcessId pid);

}  // namespace base

#endif  // PLATFORM_BASE_PROCESS_PROCESS_H_
