/*
 * Waits on a separate thread for a process to end and publishes its exit code through an atomic.
 * Initialize must succeed before StartWatching, whose thread polls two descriptors: the process
 * and an eventfd that StopWatching writes to. Control calls stay on one thread, and after
 * StopWatching the watch can be started again on the same process.
 */
#include "platform/crashpad/exit_code_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/base/logging.h"
#include "platform/win/process.h"

namespace crash_reporter {

ExitCodeWatcher::ExitCodeWatcher() = default;

ExitCodeWatcher::~ExitCodeWatcher() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Must come before the close: the watch thread polls process_fd_, and destroying a joinable
  // std::thread would terminate the program.
  StopWatching();
  if (process_fd_ >= 0) {
    close(process_fd_);
  }
}

bool ExitCodeWatcher::Initialize(HANDLE process) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (process_fd_ >= 0) {
    return false;
  }
  int fd = win::FdFromHandle(process);
  DWORD pid = GetProcessId(process);
  // Waiting for the current process could not finish while it is alive to wait.
  if (fd < 0 || pid == 0 || pid == GetCurrentProcessId()) {
    return false;
  }
  process_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  return process_fd_ >= 0;
}

bool ExitCodeWatcher::StartWatching() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (process_fd_ < 0 || thread_.joinable()) {
    return false;
  }
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) {
    return false;
  }
  // Reset before the thread exists, so a signal from an earlier watch is not taken for this one
  // and the new signal cannot be lost.
  watch_ended_.Reset();
  thread_ = std::thread(&ExitCodeWatcher::Watch, this);
  return true;
}

void ExitCodeWatcher::StopWatching() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!thread_.joinable()) {
    return;
  }
  uint64_t one = 1;
  ssize_t written = write(stop_fd_, &one, sizeof(one));
  // An eventfd write fails only on counter overflow, which one write
  // cannot reach.
  DCHECK_EQ(written, static_cast<ssize_t>(sizeof(one)));
  // Joined before the eventfd is closed, because the thread may still be polling it and the
  // descriptor number could be reused.
  thread_.join();
  close(stop_fd_);
  stop_fd_ = -1;
}

#if defined(VIREO_TESTING)
bool ExitCodeWatcher::WaitForWatchEndForTesting(base::TimeDelta timeout) {
  return watch_ended_.TimedWait(timeout);
}
#endif

void ExitCodeWatcher::Watch() {
  pollfd entries[2] = {{process_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  int ready;
  do {
    // No timeout: the wait ends when either descriptor is ready or poll fails. An interrupting
    // signal just restarts it.
    ready = poll(entries, 2, -1);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) {
    LOG(ERROR) << "cannot wait for the client process, errno " << errno;
  }
  // Checked first, so that a stop after the end still records the code.
  if (ready > 0 && (entries[0].revents & (POLLIN | POLLHUP)) != 0) {
    DWORD code = 0;
    // A code equal to STILL_ACTIVE is taken as unknown and leaves exit_code_ as it was.
    if (GetExitCodeProcess(win::HandleFromFd(process_fd_), &code) &&
        code != STILL_ACTIVE) {
      exit_code_ = static_cast<int>(code);
    }
  }
  // Signaled on the failure paths too, and after the code is stored, so a woken waiter reads the
  // final value.
  watch_ended_.Signal();
}

}  // namespace crash_reporter
