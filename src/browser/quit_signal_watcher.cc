#include "src/browser/quit_signal_watcher.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <utility>

#include "platform/base/check.h"
#include "platform/win/dialog_host.h"

namespace vireo {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

// Shared with the signal handler, which may run on any thread.
std::atomic<int> g_first_signal{0};
std::atomic<uv_async_t*> g_handover{nullptr};
std::atomic<int> g_relay_fd{-1};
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
  int relay_fds[2];
  CHECK_EQ(pipe2(relay_fds, O_CLOEXEC), 0);
  relay_read_fd_ = relay_fds[0];
  relay_write_fd_ = relay_fds[1];
  relay_ = std::thread(&QuitSignalWatcher::RelaySignals, relay_read_fd_,
                       std::this_thread::get_id());
  g_relay_fd = relay_write_fd_;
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
  // The relay may still wake the loop: it ends before the handle goes.
  g_relay_fd = -1;
  const char stop = 0;
  while (write(relay_write_fd_, &stop, 1) < 0 && errno == EINTR) {
  }
  relay_.join();
  close(relay_write_fd_);
  close(relay_read_fd_);
  relay_write_fd_ = relay_read_fd_ = -1;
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
  const int saved_errno = errno;
  const int relay_fd = g_relay_fd.load();
  const char byte = 1;
  if (relay_fd < 0 || write(relay_fd, &byte, 1) != 1) {
    if (uv_async_t* handover = g_handover.load()) {
      uv_async_send(handover);
    }
  }
  errno = saved_errno;
}

// static
void QuitSignalWatcher::RelaySignals(int relay_fd, std::thread::id ui_thread) {
  for (;;) {
    char byte = 0;
    const ssize_t got = read(relay_fd, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != 1 || byte == 0) {
      return;
    }
    // Ended before the loop is woken, so the hand-over resumes them after.
    win::EndDialogsOfThread(ui_thread);
    if (uv_async_t* handover = g_handover.load()) {
      uv_async_send(handover);
    }
  }
}

// static
void QuitSignalWatcher::OnSignalHandedOver(uv_async_t* handle) {
  // Dialogs shown from now on, on the quit road too, wait as usual.
  win::ResumeDialogsOfThread(std::this_thread::get_id());
  auto* watcher = static_cast<QuitSignalWatcher*>(handle->data);
  const int signal_number = g_first_signal.load();
  if (!watcher || signal_number == 0 || !watcher->on_signal_) {
    return;
  }
  std::move(watcher->on_signal_).Run(signal_number);
}

}  // namespace vireo
