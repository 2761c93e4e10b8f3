#include "src/browser/quit_signal_watcher.h"

#include <signal.h>

#include <utility>

#include "platform/base/check.h"

namespace vireo {
namespace {

struct WatchedSignal {
  int number;
  const char* name;
};

constexpr std::array<WatchedSignal, 3> kWatchedSignals = {{
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
    {SIGHUP, "SIGHUP"},
}};

}  // namespace

// static
const char* QuitSignalWatcher::SignalName(int signal_number) {
  for (const WatchedSignal& signal : kWatchedSignals) {
    if (signal.number == signal_number) {
      return signal.name;
    }
  }
  return nullptr;
}

QuitSignalWatcher::QuitSignalWatcher(uv_loop_t* loop, SignalCallback on_signal)
    : on_signal_(std::move(on_signal)) {
  for (size_t i = 0; i < kWatchedSignals.size(); ++i) {
    // A signal the process was started to ignore stays ignored.
    struct sigaction action = {};
    if (sigaction(kWatchedSignals[i].number, nullptr, &action) == 0 &&
        action.sa_handler == SIG_IGN) {
      continue;
    }
    auto* handle = new uv_signal_t;
    CHECK_EQ(uv_signal_init(loop, handle), 0);
    handle->data = this;
    CHECK_EQ(uv_signal_start(handle, &QuitSignalWatcher::OnSignal,
                             kWatchedSignals[i].number),
             0);
    uv_unref(reinterpret_cast<uv_handle_t*>(handle));
    handles_[i] = handle;
  }
}

QuitSignalWatcher::~QuitSignalWatcher() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  StopListening();
}

// static
void QuitSignalWatcher::OnSignal(uv_signal_t* handle, int signal_number) {
  // Closed handles keep no watcher.
  if (auto* watcher = static_cast<QuitSignalWatcher*>(handle->data)) {
    watcher->on_signal_.Run(signal_number);
  }
}

void QuitSignalWatcher::StopListening() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (uv_signal_t*& handle : handles_) {
    if (!handle) {
      continue;
    }
    handle->data = nullptr;
    uv_signal_stop(handle);
    uv_close(reinterpret_cast<uv_handle_t*>(handle), [](uv_handle_t* closed) {
      delete reinterpret_cast<uv_signal_t*>(closed);
    });
    handle = nullptr;
  }
}

}  // namespace vireo
