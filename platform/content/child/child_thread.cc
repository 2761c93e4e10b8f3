/*
 * Runs a child process's main thread: RunChildMainLoop reads the channel's descriptor from the
 * command line, connects to the browser, and keeps one ChildThread alive while the run loop spins.
 * The loop ends when the channel disconnects, and the exit code tells whether that was an ordinary
 * end, a missing channel or a refusal of what the browser sent. The refusal flag is written on
 * another thread, which is why it is atomic.
 */
#include "platform/content/public/child/child_thread.h"

#include <atomic>
#include <charconv>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/core/isolated_connection.h"

namespace content {
namespace {

ChildThread* g_child_thread = nullptr;

constexpr int kNoChannelExitCode = 1;
// The child refused what the browser sent and cut the channel: it ends
// abnormally, so the browser reports the child gone.
constexpr int kRefusedChannelExitCode = 2;

#if defined(VIREO_TESTING)
void ApplyFrameLimitForTesting() {
  std::string value =
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          switches::kMaxFrameBytesForTesting);
  uint32_t bytes = 0;
  auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), bytes);
  // The whole switch must be a number: "4096" is applied, while "4096k" stops short of the end and
  // leaves the limit unchanged.
  if (!value.empty() && error == std::errc() &&
      end == value.data() + value.size()) {
    mojo::IsolatedConnection::SetMaxFrameBytesForTesting(bytes);
  }
}
#endif

}  // namespace

// static
ChildThread* ChildThread::Get() {
  return g_child_thread;
}

ChildThread::ChildThread(mojo::ScopedMessagePipeHandle channel_pipe)
    : channel_(std::move(channel_pipe)) {
  // A second ChildThread alive in the same process ends it here.
  CHECK(!g_child_thread);
  g_child_thread = this;
}

ChildThread::~ChildThread() {
  g_child_thread = nullptr;
}

int RunChildMainLoop(base::OnceClosure started, base::OnceClosure stopping) {
  std::string value =
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          switches::kMojoPlatformChannelHandle);
  int fd = -1;
  auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), fd);
  if (value.empty() || error != std::errc() ||
      end != value.data() + value.size() || fd < 0) {
    LOG(ERROR) << "child started without a channel to the browser";
    return kNoChannelExitCode;
  }
  base::SingleThreadTaskExecutor executor;
#if defined(VIREO_TESTING)
  // Set before Connect so that the limit holds from the first frame.
  ApplyFrameLimitForTesting();
#endif
  // Set on the reading thread before the channel sees its end; outlives
  // the connection.
  std::atomic<bool> refused{false};
  mojo::IsolatedConnection connection;
  connection.SetRefusalHandler(base::BindOnce(
      [](std::atomic<bool>* refused) { *refused = true; }, &refused));
  mojo::ScopedMessagePipeHandle pipe = connection.Connect(
      mojo::PlatformHandle(fd), mojo::IsolatedConnection::Side::kInvitee);
  base::RunLoop run_loop;
  {
    ChildThread child_thread(std::move(pipe));
    child_thread.channel()->set_disconnect_handler(run_loop.QuitClosure());
    std::move(started).Run();
    run_loop.Run();
    // Runs while child_thread still exists, so ChildThread::Get() works inside it; a null closure
    // is skipped.
    if (stopping) {
      std::move(stopping).Run();
    }
  }
  if (refused) {
    LOG(ERROR) << "the browser sent what this child refused: ending";
    return kRefusedChannelExitCode;
  }
  return 0;
}

}  // namespace content
