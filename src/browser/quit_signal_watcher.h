#ifndef SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
#define SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_

#include <uv.h>

#include <array>

#include "platform/base/functional/callback.h"
#include "platform/base/threading/thread_checker.h"

namespace vireo {

// Hears the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP) on
// a libuv loop, so that the first one can take the application's quit road
// instead of ending the process at once. Once its owner has taken a signal,
// it stops listening to all three: a later one gets its default action
// again and ends the process at once, unless a script listens to it. The
// handles keep no loop alive. Owned by the browser main parts; lives on the UI
// thread, whose loop turns run its callback.
class QuitSignalWatcher {
 public:
  // Runs for each signal heard while listening; it may stop the listening.
  using SignalCallback = base::RepeatingCallback<void(int signal_number)>;

  // The signal's name as scripts know it ("SIGTERM"); null for any other.
  static const char* SignalName(int signal_number);

  // Starts listening on `loop` at once.
  QuitSignalWatcher(uv_loop_t* loop, SignalCallback on_signal);
  QuitSignalWatcher(const QuitSignalWatcher&) = delete;
  QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;
  ~QuitSignalWatcher();

  // Closes the handles; signals without another listener in the process
  // get their default action back at once. Once only; later calls do
  // nothing.
  void StopListening();

 private:
  static void OnSignal(uv_signal_t* handle, int signal_number);

  THREAD_CHECKER(thread_checker_);
  SignalCallback on_signal_;
  // Each handle's memory lives until its close callback.
  std::array<uv_signal_t*, 3> handles_ = {};
};

}  // namespace vireo

#endif  // SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
