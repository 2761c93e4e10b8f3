#ifndef SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
#define SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_

#include <uv.h>

#include <thread>

#include "platform/base/functional/callback.h"
#include "platform/base/threading/thread_checker.h"

namespace vireo {

// Catches the signals that ask a process to end (SIGINT, SIGTERM, SIGHUP),
// so that the first one can take the application's quit road instead of
// ending the process at once. The first signal is handed to the UI thread
// through the Node host's loop; any later one ends the process at once with
// the signal's default action, even while the UI thread is busy or stuck.
// A first signal that finds the UI thread in a blocking dialog ends that
// dialog as closed without a choice (and any it shows before the hand-over
// runs), so the thread comes back to its loop. A script that listens to one of
// the signals (`process.on('SIGTERM')`) replaces this handling of it with
// Node's own. One per process: signal handlers are process-wide. Owned by the
// browser main parts; lives on the UI thread.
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
  // It hands the first signal to the relay thread.
  static void HandleSignal(int signal_number);
  // The relay thread: for each signal read from `relay_fd`, ends the
  // dialogs of `ui_thread` and wakes the UI thread's loop.
  static void RelaySignals(int relay_fd, std::thread::id ui_thread);
  static void OnSignalHandedOver(uv_async_t* handle);

  THREAD_CHECKER(thread_checker_);
  SignalCallback on_signal_;
  // Its memory lives until its close callback; null once closed.
  uv_async_t* handover_ = nullptr;
  // The pipe from the signal handler to the relay thread; -1 once closed.
  int relay_read_fd_ = -1;
  int relay_write_fd_ = -1;
  std::thread relay_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_QUIT_SIGNAL_WATCHER_H_
