// Round trips a page's script makes to the main side, small (64 bytes)
// and 1 MiB: requests with a reply (`ipc.invoke`) and blocking sends
// (`ipc.sendSync`) from a page in a real renderer child, answered by the
// browser side echoing the value, against a raw socket-pair round trip of
// the same bytes with a forked echo child. Each iteration is a batch of
// round trips; bytes per second count the payload both ways.

#include <benchmark/benchmark.h>
#include <libgen.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/raw_echo.h"
#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/frame_test_renderer.h"

namespace {

// Control passes between a timed loop and a message loop on one thread: a benchmark calls Batch,
// which sends the page a line of script and then pumps messages until the page reports "done".
// While it pumps, EchoMain answers the page's requests, so the echo work happens inside the timed
// wait. One PageBrowser, built on first use, serves the page benchmarks, while the raw ones share
// a socket to a forked child. main must fork that child and set both globals before the benchmarks
// run.
constexpr size_t kSmallSize = 64;
constexpr size_t kLargeSize = 1 << 20;
// Page and raw benchmarks use the same count, so one iteration of either stands for 20 round trips
// and their times can be divided directly.
constexpr int kBatch = 20;

// The parent's end of the socket pair, set in main before the benchmarks run and closed there
// afterwards.
int g_raw_echo_fd = -1;

// The browser's end: echoes every request's and blocking send's value and
// ends a batch on the page's "done".
class EchoMain : public vireo::mojom::RendererToMainIpc {
 public:
  // Gives each endpoint its own receiver and keeps it in receivers_, since a receiver destroyed at
  // the end of this call would drop its connection.
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    auto receiver = std::make_unique<
        mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc>>(this);
    receiver->Bind(
        mojo::PendingAssociatedReceiver<vireo::mojom::RendererToMainIpc>(
            std::move(endpoint)));
    receivers_.push_back(std::move(receiver));
  }
  // Wakes the waiting loop on "done" and on any "event", not just "started", so waiters must
  // recheck their flag. Setting done after quit.Run() is sound: the closure only asks the loop to
  // stop, and this handler finishes before Run() returns.
  void SendMessage(bool,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    if (channel == "event") {
      std::string text(payload.encoded_message.begin(),
                       payload.encoded_message.end());
      if (text == "started") {
        started = true;
      }
    }
    if ((channel == "done" || channel == "event") && quit) {
      quit.Run();
    }
    if (channel == "done") {
      done = true;
    }
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    std::move(callback).Run(Copy(payload));
  }
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    std::move(callback).Run(Copy(payload));
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}

  bool started = false;
  bool done = false;
  base::RepeatingClosure quit;

 private:
  // Copies the bytes into the message's own storage first and then sets encoded_message from it,
  // so the reply does not lean on the incoming payload's buffer.
  static blink::CloneableMessage Copy(const blink::CloneableMessage& in) {
    blink::CloneableMessage out;
    out.owned_encoded_message.assign(in.encoded_message.begin(),
                                     in.encoded_message.end());
    out.encoded_message = out.owned_encoded_message;
    return out;
  }
  std::vector<std::unique_ptr<
      mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc>>>
      receivers_;
};

// Carries the text as plain bytes, with no script-value encoding around it; used for control
// messages to the renderer.
blink::CloneableMessage Text(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  message.encoded_message = message.owned_encoded_message;
  return message;
}

class PageBrowser {
 public:
  explicit PageBrowser(const std::string& vireo) {
    content::SetContentClient(&content_client_);
    base::PathService::Override(content::CHILD_PROCESS_EXE,
                                base::FilePath(vireo));
    base::CommandLine extra(base::CommandLine::NO_PROGRAM);
    extra.AppendSwitch(vireo::kFrameTestRendererSwitch);
    extra.AppendSwitch(::switches::kNoSandbox);
    launcher_ = content::ChildProcessLauncher::Launch(
        ::switches::kRendererProcess, extra, nullptr);
    CHECK(launcher_);
    channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
        launcher_->TakeChannel());
    // Unretained holds because main_ is declared before channel_ and so is destroyed after it.
    channel_->AddAssociatedInterface(
        vireo::mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&EchoMain::Bind, base::Unretained(&main_)));
    channel_->GetInterfaceByName(
        vireo::kFrameTestControlName,
        control_.BindNewPipeAndPassReceiver().PassPipe());
    // Other events can end a Wait early, so the flag decides when the page script may be sent.
    while (!main_.started) {
      Wait();
    }
    // The values are built once, when the page loads, so batches do not pay for creating them.
    // Both functions run their round trips strictly one after another and send "done" only after
    // the last reply.
    control_->DeliverMessage(
        false, "frame",
        Text("1 0 0 nodeIntegration\nfile:///bench/page.html\n<script>\n"
             "const { ipc } = require('vireo');\n"
             "const values = { small: 'x'.repeat(" +
             std::to_string(kSmallSize - 4) + "), large: new Uint8Array(" +
             std::to_string(kLargeSize) +
             ") };\n"
             "globalThis.requests = async (n, kind) => {\n"
             "  for (let i = 0; i < n; ++i) await ipc.invoke('echo', "
             "values[kind]);\n"
             "  ipc.send('done');\n"
             "};\n"
             "globalThis.blocking = (n, kind) => {\n"
             "  for (let i = 0; i < n; ++i) ipc.sendSync('echo', "
             "values[kind]);\n"
             "  ipc.send('done');\n"
             "};\n</script>"));
  }

  // One batch of `kBatch` round trips; false when the page never finished.
  bool Batch(const char* function, const char* kind) {
    // Cleared before the script is sent; a true left by the previous batch would end this one at
    // once.
    main_.done = false;
    // For small requests the text after the first line is "requests(20, 'small'), 0". The trailing
    // ", 0" makes the expression's value 0 instead of the promise that requests returns.
    control_->DeliverMessage(
        false, "eval",
        Text(std::string("1 0\n") + function + "(" + std::to_string(kBatch) +
             ", '" + kind + "'), 0"));
    while (!main_.done) {
      Wait();
    }
    return true;
  }

 private:
  // Runs one fresh loop until EchoMain calls quit, then clears the closure so that later messages
  // do not call one belonging to a finished loop.
  void Wait() {
    base::RunLoop run_loop;
    main_.quit = run_loop.QuitClosure();
    run_loop.Run();
    main_.quit.Reset();
  }

  // Declared first because run loops and message pipes need a task executor on this thread, both
  // while the later members are built and while they are torn down.
  base::SingleThreadTaskExecutor executor_;
  content::ContentClient content_client_;
  EchoMain main_;
  std::unique_ptr<content::ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  mojo::Remote<vireo::mojom::MainToRendererIpc> control_;
};

std::string g_vireo;

// Created on the first call, after main has set g_vireo, and never deleted. Later page benchmarks
// reuse the same renderer and page.
PageBrowser* Browser() {
  static PageBrowser* browser = new PageBrowser(g_vireo);
  return browser;
}

void PageRoundTrips(benchmark::State& state,
                    const char* function,
                    const char* kind,
                    size_t size) {
  // Fetched ahead of the timed loop, so launching the renderer and loading the page are not
  // measured.
  PageBrowser* browser = Browser();
  for (auto _ : state) {
    if (!browser->Batch(function, kind)) {
      state.SkipWithError("the page did not finish");
      return;
    }
  }
  // The 2 counts the payload out and back: a small iteration adds 20 * 2 * 64 = 2560 bytes, a
  // large one 40 MiB.
  state.SetBytesProcessed(state.iterations() * kBatch * 2 * size);
}

void BM_RawSmall(benchmark::State& state) {
  bench::RawRoundTrips(state, g_raw_echo_fd, kSmallSize, kBatch);
}
void BM_RawLarge(benchmark::State& state) {
  bench::RawRoundTrips(state, g_raw_echo_fd, kLargeSize, kBatch);
}
void BM_PageRequestSmall(benchmark::State& state) {
  PageRoundTrips(state, "requests", "small", kSmallSize);
}
void BM_PageRequestLarge(benchmark::State& state) {
  PageRoundTrips(state, "requests", "large", kLargeSize);
}
void BM_PageBlockingSmall(benchmark::State& state) {
  PageRoundTrips(state, "blocking", "small", kSmallSize);
}
void BM_PageBlockingLarge(benchmark::State& state) {
  PageRoundTrips(state, "blocking", "large", kLargeSize);
}
// Wall time is used because much of each round trip is spent in another process, which this
// thread's CPU time would miss.
BENCHMARK(BM_RawSmall)->UseRealTime();
BENCHMARK(BM_RawLarge)->UseRealTime();
BENCHMARK(BM_PageRequestSmall)->UseRealTime();
BENCHMARK(BM_PageBlockingSmall)->UseRealTime();
BENCHMARK(BM_PageRequestLarge)->UseRealTime();
BENCHMARK(BM_PageBlockingLarge)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The raw echo child is forked before any thread exists.
  int fds[2];
  // Close-on-exec keeps programs started later, such as the renderer, from holding a copy of
  // either end.
  CHECK_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  pid_t echo = fork();
  if (echo == 0) {
    // If the child kept this copy of the parent's end, it would not see end-of-file when the
    // parent closes its own.
    close(fds[0]);
    bench::RunRawEcho(fds[1]);
  }
  close(fds[1]);
  g_raw_echo_fd = fds[0];

  base::CommandLine::Init(argc, argv);
  // The executable sits in the build directory, one level above bench/.
  char self[4096];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  CHECK_GT(length, 0);
  self[length] = '\0';
  // Each dirname strips one part: /out/bench/name becomes /out/bench, then /out, giving
  // /out/vireo.
  g_vireo = std::string(dirname(dirname(self))) + "/vireo";
  int result = vireo::bench::RunWithRatioPairs(
      argc, argv,
      {{"BM_PageRequestSmall", "BM_RawSmall"},
       {"BM_PageBlockingSmall", "BM_RawSmall"},
       {"BM_PageRequestLarge", "BM_RawLarge"},
       {"BM_PageBlockingLarge", "BM_RawLarge"}});
  // Closed before waiting, since end-of-file on the socket is what tells the echo child that no
  // more data will come.
  close(g_raw_echo_fd);
  waitpid(echo, nullptr, 0);
  return result;
}
