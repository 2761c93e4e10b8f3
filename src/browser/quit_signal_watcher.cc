#include "src/browser/quit_signal_watcher.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <utility>

#include "platform/base/check.h"

namespace vireo {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

// Shared with the signal handler, which may run on any thread.
std::atomic<int> g_first_signal{0};
std::atomic<uv_async_t*> g_handover{nullptr};
bool g_watcher_exists = false;

void SetDisposition(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

QuitSignalWatcher::QuitSignalWatcher(uv_loop_t* loop, SignalCallback on_signal)
    : on_signal_(std::move(on_signal)), handover_(new uv_async_t) {
  CHECK(!g_watcher_exists) << "one quit-signal watcher per process";
  g_watcher_exists = true;
  g_first_signal = 0;
  CHECK_EQ(
      uv_async_init(loop, handover_, &QuitSignalWatcher::OnSignalHandedOver),
      0);
  handover_->data = this;
  // Keeps no loop alive.
  uv_unref(reinterpret_cast<uv_handle_t*>(handover_));
  g_handover = handover_;
  for (int signal_number : kQuitSignals) {
    struct sigaction current = {};
    // A signal the process was started to ignore stays ignored.
    if (sigaction(signal_number, nullptr, &current) == 0 &&
        current.sa_handler == SIG_IGN) {
      continue;
    }
    SetDisposition(signal_number, &QuitSignalWatcher::HandleSignal);
  }
}

QuitSignalWatcher::~QuitSignalWatcher() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  StopListening();
  g_watcher_exists = false;
}

void QuitSignalWatcher::StopListening() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!handover_) {
    return;
  }
  for (int signal_number : kQuitSignals) {
    struct sigaction current = {};
    if (sigaction(signal_number, nullptr, &current) == 0 &&
        current.sa_handler == &QuitSignalWatcher::HandleSignal) {
      SetDisposition(signal_number, SIG_DFL);
    }
  }
  g_handover = nullptr;
  handover_->data = nullptr;
  uv_close(reinterpret_cast<uv_handle_t*>(handover_), [](uv_handle_t* closed) {
    delete reinterpret_cast<uv_async_t*>(closed);
  });
  handover_ = nullptr;
}

// static
void QuitSignalWatcher::HandleSignal(int signal_number) {
  int none = 0;
  if (!g_first_signal.compare_exchange_strong(none, signal_number)) {
    // The signal is blocked while its handler runs: it ends the process
    // with its default action as soon as the handler returns.
    SetDisposition(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  if (uv_async_t* handover = g_handover.load()) {
    uv_async_send(handover);
  }
}

// static
void QuitSignalWatcher::OnSignalHandedOver(uv_async_t* handle) {
  auto* watcher = static_cast<QuitSignalWatcher*>(handle->data);
  const int signal_number = g_first_signal.load();
  if (!watcher || signal_number == 0 || !watcher->on_signal_) {
    return;
  }
  std::move(watcher->on_signal_).Run(signal_number);
}

}  // namespace vireo
