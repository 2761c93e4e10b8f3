/*
 * Signals and waits for a process through its pidfd. The object owns the descriptor: moves hand it
 * over, Duplicate makes a second one, and Close gives it up. Without a descriptor, Terminate and
 * WaitForExitWithTimeout return false.
 */
#include "platform/base/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace base {

Process::Process(ProcessId pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

// The source is left with -1, so only one object closes the descriptor.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      pidfd_(std::exchange(other.pidfd_, -1)) {}

Process& Process::operator=(Process&& other) noexcept {
  // Without this test, a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, 0);
    pidfd_ = std::exchange(other.pidfd_, -1);
  }
  return *this;
}

Process::~Process() {
  Close();
}

void Process::Close() {
  if (pidfd_ >= 0) {
    close(pidfd_);
  }
  pidfd_ = -1;
  pid_ = 0;
}

Process Process::Duplicate() const {
  if (pidfd_ < 0) {
    return Process(pid_, -1);
  }
  // A failed duplication gives -1, so the copy still has the pid but cannot signal.
  return Process(pid_, fcntl(pidfd_, F_DUPFD_CLOEXEC, 0));
}

bool Process::Terminate(int /*exit_code*/, bool wait) const {
  if (pidfd_ < 0) {
    return false;
  }
  if (syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) {
    return false;
  }
  if (wait) {
    // The descriptor becomes readable once the process has ended.
    pollfd entry{pidfd_, POLLIN, 0};
    // A signal handled by this thread interrupts poll with EINTR, which does not mean the process
    // has ended.
    while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
  }
  return true;
}

bool Process::WaitForExitWithTimeout(base::TimeDelta timeout) const {
  if (pidfd_ < 0) {
    return false;
  }
  // The descriptor becomes readable once the process has ended.
  pollfd entry{pidfd_, POLLIN, 0};
  const int64_t ms = timeout.InMilliseconds();
  int result;
  // A negative timeout becomes 0 because poll would take it as waiting forever.
  while ((result = poll(&entry, 1, ms < 0 ? 0 : static_cast<int>(ms))) < 0 &&
         errno == EINTR) {
  }
  // Zero means the time ran out and a negative result means an error; both count as not ended.
  return result > 0;
}

int OpenProcessDescriptor(ProcessId pid) {
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    return -1;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace base
