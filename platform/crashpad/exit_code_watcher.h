#ifndef PLATFORM_CRASHPAD_EXIT_CODE_WATCHER_H_
#define PLATFORM_CRASHPAD_EXIT_CODE_WATCHER_H_

#include <atomic>
#include <thread>

#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/time/time.h"
#include "platform/win/windows_types.h"

namespace crash_reporter {

// Records the exit code of the crash handler's client process, so that a
// client that ends without a crash report still leaves its code behind.
// Owned and driven by the crash handler's main thread; the wait runs on a
// thread of its own.
class ExitCodeWatcher {
 public:
  ExitCodeWatcher();
  ExitCodeWatcher(const ExitCodeWatcher&) = delete;
  ExitCodeWatcher& operator=(const ExitCodeWatcher&) = delete;
  // Stops watching.
  ~ExitCodeWatcher();

  // Takes a duplicate of `process`; the caller keeps `process`. False for an
  // invalid handle, the current process, or when already initialized.
  bool Initialize(HANDLE process);

  // Starts waiting for the process's end. False before a successful
  // `Initialize` or when already started.
  bool StartWatching();

  // Ends the wait and joins the watch thread. A process that has ended by
  // then still has its code recorded. Does nothing when not watching.
  void StopWatching();

  // The client's exit code once it ended and the code could be known (it
  // can for a child of this process), else -1. Any thread.
  int exit_code() const { return exit_code_.load(); }

#if defined(VIREO_TESTING)
  // Waits until the watch thread has finished its wait; false after
  // `timeout`.
  bool WaitForWatchEndForTesting(base::TimeDelta timeout);
#endif

 private:
  // Runs on the watch thread.
  void Watch();

  THREAD_CHECKER(thread_checker_);
  int process_fd_ = -1;  // Our duplicate of the pidfd.
  int stop_fd_ = -1;     // An eventfd written to end the wait.
  std::thread thread_;
  std::atomic<int> exit_code_{-1};
  base::WaitableEvent watch_ended_;
};

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_EXIT_CODE_WATCHER_H_
