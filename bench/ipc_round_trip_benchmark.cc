// Round trips of a small and a 1 MiB message between the browser side and a
// child process: through a message pipe of the runtime's interfaces (bridged
// over the child's socket pair, encoded, validated and decoded both ways),
// against the same bytes echoed over a raw socket pair by a forked child.
// Bytes per second count both directions, over wall time.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace {

constexpr size_t kSmallSize = 64;
constexpr size_t kLargeSize = 1 << 20;

int g_raw_echo_fd = -1;
pid_t g_raw_echo_pid = 0;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t done = write(fd, data, size);
    if (done <= 0) {
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t done = read(fd, data, size);
    if (done <= 0) {
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// The raw baseline's child: echoes length-prefixed frames until EOF.
void RunRawEcho(int fd) {
  std::vector<uint8_t> buffer;
  uint32_t size = 0;
  while (ReadAll(fd, reinterpret_cast<uint8_t*>(&size), sizeof(size))) {
    buffer.resize(size);
    if (!ReadAll(fd, buffer.data(), size) ||
        !WriteAll(fd, reinterpret_cast<uint8_t*>(&size), sizeof(size)) ||
        !WriteAll(fd, buffer.data(), size)) {
      break;
    }
  }
  _exit(0);
}

void RawRoundTrip(benchmark::State& state, size_t size) {
  std::vector<uint8_t> out(size, 7);
  std::vector<uint8_t> in(size);
  for (auto _ : state) {
    uint32_t length = static_cast<uint32_t>(size);
    uint32_t echoed = 0;
    if (!WriteAll(g_raw_echo_fd, reinterpret_cast<uint8_t*>(&length), 4) ||
        !WriteAll(g_raw_echo_fd, out.data(), size) ||
        !ReadAll(g_raw_echo_fd, reinterpret_cast<uint8_t*>(&echoed), 4) ||
        !ReadAll(g_raw_echo_fd, in.data(), echoed)) {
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
  bool RoundTrip(size_t size) {
    blink::CloneableMessage payload;
    payload.owned_encoded_message.assign(size, 7);
    payload.encoded_message = payload.owned_encoded_message;
    base::RunLoop run_loop;
    bool answered = false;
    remote_->SendMessageWithReply(
        false, "bench", std::move(payload),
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
  for (auto _ : state) {
    if (!browser->RoundTrip(size)) {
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
  int result = vireo::bench::RunWithRatios(
      argc, argv, {"BM_RawSocketSmallRoundTrip", "BM_RawSocketLargeRoundTrip"});
  close(g_raw_echo_fd);
  waitpid(g_raw_echo_pid, nullptr, 0);
  return result;
}
