#ifndef SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
#define SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_

#include <uv.h>

#include "platform/base/functional/callback.h"
#include "platform/base/threading/thread_checker.h"

namespace vireo {

// Catches the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP),
// so that the first one can take the application's quit road instead of
// ending the process at once. The first signal is handed to the UI thread
// through the Node host's loop; any later one ends the process at once with
// the signal's default action, even while the UI thread is busy or stuck.
// A script that listens to one of the signals (`process.on('SIGTERM')`)
// replaces this handling of it with Node's own. One per process: signal
// handlers are process-wide. Owned by the browser main parts; lives on the
// UI thread.
class QuitSignalWatcher {
 public:
  // Runs once, in a loop turn, with the first signal's number.
  using SignalCallback = base::OnceCallback<void(int signal_number)>;

  // Starts listening at once; `loop` must outlive the listening.
  QuitSignalWatcher(uv_loop_t* loop, SignalCallback on_signal);
  QuitSignalWatcher(const QuitSignalWatcher&) = delete;
  QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;
  ~QuitSignalWatcher();

  // Gives the signals their default action back (those a script listens to
  // stay Node's) and drops a first signal not handed over yet. Later calls
  // do nothing.
  void StopListening();

 private:
  // Runs on whichever thread the signal interrupts: async-signal-safe only.
  static void HandleSignal(int signal_number);
  static void OnSignalHandedOver(uv_async_t* handle);

  THREAD_CHECKER(thread_checker_);
  SignalCallback on_signal_;
  // Its memory lives until its close callback; null once closed.
  uv_async_t* handover_ = nullptr;
};

}  // namespace vireo

#endif  // SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
