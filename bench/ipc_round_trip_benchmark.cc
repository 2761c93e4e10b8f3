// Round trips of a small and a 1 MiB message between the browser side and a
// child process: through a message pipe of the runtime's interfaces (bridged
// over the child's socket pair, encoded, validated and decoded both ways),
// against a raw socket pair echoed by a forked child. The raw frame is as
// large as the pipe's request on the wire and goes out in one write, read
// as it comes; both sides send from a buffer made once. Bytes per second
// count the payload both ways, over wall time. The ratios pair each pipe
// benchmark with the raw one of its size.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace {

constexpr size_t kSmallSize = 64;
constexpr size_t kLargeSize = 1 << 20;

int g_raw_echo_fd = -1;
pid_t g_raw_echo_pid = 0;

// The link's frame and message headers, which precede a pipe's payload; a
// raw frame's size word and filler stand for them.
constexpr size_t kLinkHeaderSize = 48;
constexpr char kChannel[] = "bench";

// The size of the pipe's request payload for `size` bytes of message, laid
// out as the request's parameters are.
size_t RequestPayloadSize(size_t size) {
  std::vector<uint8_t> bytes(size);
  blink::CloneableMessage message;
  message.encoded_message = bytes;
  std::vector<uint8_t> payload;
  mojo::PayloadBuilder builder(&payload);
  size_t params = builder.AllocateStruct(32);
  builder.SetPointer(params + 16, builder.WriteString(kChannel));
  builder.SetPointer(params + 24,
                     blink::mojom::WriteCloneableMessage(builder, message));
  return payload.size();
}

// A raw frame: its size, then that many bytes, in one write.
bool WriteFrame(int fd, const uint8_t* data, size_t length) {
  uint32_t size = static_cast<uint32_t>(length);
  iovec pieces[2] = {{&size, sizeof(size)},
                     {const_cast<uint8_t*>(data), length}};
  size_t left = sizeof(size) + length;
  int next = 0;
  while (left > 0) {
    ssize_t done = writev(fd, pieces + next, 2 - next);
    if (done <= 0) {
      return false;
    }
    left -= static_cast<size_t>(done);
    for (size_t gone = static_cast<size_t>(done); gone > 0;) {
      size_t step = std::min(gone, pieces[next].iov_len);
      pieces[next].iov_base =
          static_cast<uint8_t*>(pieces[next].iov_base) + step;
      pieces[next].iov_len -= step;
      gone -= step;
      if (pieces[next].iov_len == 0) {
        ++next;
      }
    }
  }
  return true;
}

// Reads one raw frame into `buffer` (size word included), taking what the
// socket holds at each read; false at the end.
bool ReadFrame(int fd, std::vector<uint8_t>* buffer) {
  size_t have = 0;
  size_t want = sizeof(uint32_t);
  while (have < want) {
    ssize_t done = read(fd, buffer->data() + have, buffer->size() - have);
    if (done <= 0) {
      return false;
    }
    have += static_cast<size_t>(done);
    if (have >= sizeof(uint32_t)) {
      uint32_t size;
      std::memcpy(&size, buffer->data(), sizeof(size));
      want = sizeof(size) + size;
    }
  }
  return have == want;
}

// The raw baseline's child: echoes frames until EOF.
void RunRawEcho(int fd) {
  std::vector<uint8_t> buffer(kLinkHeaderSize + RequestPayloadSize(kLargeSize) +
                              sizeof(uint32_t));
  while (ReadFrame(fd, &buffer)) {
    uint32_t size;
    std::memcpy(&size, buffer.data(), sizeof(size));
    if (!WriteFrame(fd, buffer.data() + sizeof(size), size)) {
      break;
    }
  }
  _exit(0);
}

void RawRoundTrip(benchmark::State& state, size_t size) {
  std::vector<uint8_t> out(
      kLinkHeaderSize - sizeof(uint32_t) + RequestPayloadSize(size), 7);
  std::vector<uint8_t> in(sizeof(uint32_t) + out.size());
  for (auto _ : state) {
    if (!WriteFrame(g_raw_echo_fd, out.data(), out.size()) ||
        !ReadFrame(g_raw_echo_fd, &in)) {
      state.SkipWithError("raw echo failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * 2 * size);
}

// The pipe child's end: answers every request with its payload.
class Echo : public vireo::mojom::RendererToMainIpc {
 public:
  using RendererToMainIpc::SendMessageSync;
  void SendMessage(bool, const std::string&, blink::CloneableMessage) override {
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    std::move(callback).Run(std::move(payload));
  }
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    std::move(callback).Run(std::move(payload));
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}
};

int RunPipeEchoChild() {
  Echo echo;
  mojo::Receiver<vireo::mojom::RendererToMainIpc> receiver(&echo);
  return content::RunChildMainLoop(base::BindOnce(
      [](mojo::Receiver<vireo::mojom::RendererToMainIpc>* receiver) {
        content::ChildThread::Get()->channel()->AddInterface(
            vireo::mojom::RendererToMainIpc::Name_,
            base::BindRepeating(
                [](mojo::Receiver<vireo::mojom::RendererToMainIpc>* receiver,
                   mojo::ScopedMessagePipeHandle pipe) {
                  receiver->Bind(
                      mojo::PendingReceiver<vireo::mojom::RendererToMainIpc>(
                          std::move(pipe)));
                },
                receiver));
      },
      &receiver));
}

// The browser side of the pipe benchmark, made once.
class PipeBrowser {
 public:
  explicit PipeBrowser(const std::string& self) {
    base::PathService::Override(content::CHILD_PROCESS_EXE,
                                base::FilePath(self));
    launcher_ = content::ChildProcessLauncher::Launch(
        ::switches::kRendererProcess,
        base::CommandLine(base::CommandLine::NO_PROGRAM), nullptr);
    CHECK(launcher_);
    channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
        launcher_->TakeChannel());
    channel_->GetInterface(remote_.BindNewPipeAndPassReceiver());
  }

  // One request and its answer; false when the child is gone.
  bool RoundTrip(const std::vector<uint8_t>& bytes) {
    // A view of the caller's bytes, as the raw side sends from its buffer.
    blink::CloneableMessage payload;
    payload.encoded_message = bytes;
    size_t size = bytes.size();
    base::RunLoop run_loop;
    bool answered = false;
    remote_->SendMessageWithReply(
        false, kChannel, std::move(payload),
        base::BindOnce(
            [](bool* answered, size_t size, base::OnceClosure quit,
               blink::CloneableMessage answer) {
              *answered = answer.encoded_message.size() == size;
              std::move(quit).Run();
            },
            &answered, size, run_loop.QuitClosure()));
    run_loop.Run();
    return answered;
  }

 private:
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<content::ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  mojo::Remote<vireo::mojom::RendererToMainIpc> remote_;
};

std::string g_self;

PipeBrowser* Browser() {
  static PipeBrowser* browser = new PipeBrowser(g_self);
  return browser;
}

void PipeRoundTrip(benchmark::State& state, size_t size) {
  PipeBrowser* browser = Browser();
  std::vector<uint8_t> bytes(size, 7);
  for (auto _ : state) {
    if (!browser->RoundTrip(bytes)) {
      state.SkipWithError("pipe echo failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * 2 * size);
}

void BM_RawSocketSmallRoundTrip(benchmark::State& state) {
  RawRoundTrip(state, kSmallSize);
}
void BM_PipeSmallRoundTrip(benchmark::State& state) {
  PipeRoundTrip(state, kSmallSize);
}
void BM_RawSocketLargeRoundTrip(benchmark::State& state) {
  RawRoundTrip(state, kLargeSize);
}
void BM_PipeLargeRoundTrip(benchmark::State& state) {
  PipeRoundTrip(state, kLargeSize);
}
BENCHMARK(BM_RawSocketSmallRoundTrip)->UseRealTime();
BENCHMARK(BM_PipeSmallRoundTrip)->UseRealTime();
BENCHMARK(BM_RawSocketLargeRoundTrip)->UseRealTime();
BENCHMARK(BM_PipeLargeRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--" + std::string(::switches::kProcessType),
                                   0) == 0) {
      base::CommandLine::Init(argc, argv);
      return RunPipeEchoChild();
    }
  }
  // The raw echo child is forked before any thread exists.
  int fds[2];
  CHECK_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  g_raw_echo_pid = fork();
  if (g_raw_echo_pid == 0) {
    close(fds[0]);
    RunRawEcho(fds[1]);
  }
  close(fds[1]);
  g_raw_echo_fd = fds[0];

  base::CommandLine::Init(argc, argv);
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  CHECK_GT(length, 0);
  g_self.assign(self, static_cast<size_t>(length));
  int result = vireo::bench::RunWithRatioPairs(
      argc, argv,
      {{"BM_PipeSmallRoundTrip", "BM_RawSocketSmallRoundTrip"},
       {"BM_PipeLargeRoundTrip", "BM_RawSocketLargeRoundTrip"}});
  close(g_raw_echo_fd);
  waitpid(g_raw_echo_pid, nullptr, 0);
  return result;
}
