// Round trips the main side starts to a page in a real renderer child and
// back, small (64 bytes) and 1 MiB: a message over the frame's own channel
// that the page answers with a one-way send, and a message over an
// entangled port whose page end echoes it; against a raw socket-pair round
// trip of the same bytes with a forked echo child. Each iteration is a
// batch of round trips, one after the other; bytes per second count the
// payload both ways.

#include <benchmark/benchmark.h>
#include <libgen.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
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
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/public/common/messaging/port_connector_message.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/connector.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/frame_test_renderer.h"

namespace {

constexpr size_t kSmallSize = 64;
constexpr size_t kLargeSize = 1 << 20;
constexpr int kBatch = 20;

int g_raw_echo_fd = -1;

blink::CloneableMessage Copy(const std::vector<uint8_t>& bytes) {
  blink::CloneableMessage out;
  out.owned_encoded_message = bytes;
  out.encoded_message = out.owned_encoded_message;
  return out;
}

blink::CloneableMessage Text(const std::string& text) {
  return Copy(std::vector<uint8_t>(text.begin(), text.end()));
}

// The browser's end of the page's sends and of the main side's port: keeps
// the page's values (already in the runtime's value format) and counts the
// answers.
class MainSide : public vireo::mojom::RendererToMainIpc,
                 public mojo::MessageReceiver {
 public:
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    auto receiver = std::make_unique<
        mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc>>(this);
    receiver->Bind(
        mojo::PendingAssociatedReceiver<vireo::mojom::RendererToMainIpc>(
            std::move(endpoint)));
    receivers_.push_back(std::move(receiver));
  }
  void SendMessage(bool,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    if (channel == "event") {
      const std::string text(payload.encoded_message.begin(),
                             payload.encoded_message.end());
      started = started || text == "started";
    } else if (channel == "echoed") {
      ++answers;
    } else {
      values[channel].assign(payload.encoded_message.begin(),
                             payload.encoded_message.end());
    }
    Wake();
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage,
                            AnswerCallback) override {}
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  // The runtime's own blocking asks (the page's preload scripts) get
  // their empty argument list back: no preloads.
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override {
    std::move(callback).Run(Copy(std::vector<uint8_t>(
        payload.encoded_message.begin(), payload.encoded_message.end())));
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}

  // mojo::MessageReceiver: the page end of the port echoed.
  bool Accept(mojo::Message* message) override {
    blink::TransferableMessage payload;
    if (!blink::DecodePortConnectorMessage(message, &payload)) {
      return false;
    }
    ++answers;
    Wake();
    return true;
  }

  void Wait() {
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    run_loop.Run();
    quit_.Reset();
  }

  bool started = false;
  int answers = 0;
  std::map<std::string, std::vector<uint8_t>> values;

 private:
  void Wake() {
    if (quit_) {
      quit_.Run();
    }
  }

  base::RepeatingClosure quit_;
  std::vector<std::unique_ptr<
      mojo::AssociatedReceiver<vireo::mojom::RendererToMainIpc>>>
      receivers_;
};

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
    channel_->AddAssociatedInterface(
        vireo::mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&MainSide::Bind, base::Unretained(&main_)));
    channel_->GetInterfaceByName(
        vireo::kFrameTestControlName,
        control_.BindNewPipeAndPassReceiver().PassPipe());
    while (!main_.started) {
      main_.Wait();
    }
    // The page answers its frame's messages and echoes on the port it is
    // given; first it sends the two values, for the main side to send back.
    control_->DeliverMessage(
        false, "frame",
        Text("1 0 0 nodeIntegration\nfile:///bench/page.html\n<script>\n"
             "const { ipc } = require('vireo');\n"
             "ipc.on('echo', (event, value) => ipc.send('echoed', value));\n"
             "ipc.on('port', (event) => {\n"
             "  const [port] = event.ports;\n"
             "  port.onmessage = (message) => port.postMessage(message.data);\n"
             "});\n"
             "ipc.send('small', 'x'.repeat(" +
             std::to_string(kSmallSize - 4) +
             "));\n"
             "ipc.send('large', new Uint8Array(" +
             std::to_string(kLargeSize) + "));\n</script>"));
    while (main_.values.size() < 2) {
      main_.Wait();
    }
    // The frame's channel: a pipe of its own to the page's frame.
    channel_->GetInterface(frame_channel_.BindNewPipeAndPassReceiver());
    blink::MessagePortDescriptorPair pair;
    port_ = std::make_unique<mojo::Connector>(
        pair.TakePort0().TakeHandleToEntangle());
    port_->set_incoming_receiver(&main_);
    blink::TransferableMessage with_port;
    with_port.owned_encoded_message = main_.values["small"];
    with_port.encoded_message = with_port.owned_encoded_message;
    with_port.ports.emplace_back(pair.TakePort1().TakeHandleToEntangle());
    frame_channel_->DeliverTransferable("port", std::move(with_port));
  }

  // One batch of `kBatch` round trips over the frame channel or the port;
  // false when an answer never came.
  bool Batch(bool over_port, const char* kind) {
    const std::vector<uint8_t>& value = main_.values[kind];
    for (int i = 0; i < kBatch; ++i) {
      const int before = main_.answers;
      if (over_port) {
        blink::TransferableMessage message;
        message.owned_encoded_message = value;
        message.encoded_message = message.owned_encoded_message;
        mojo::Message carrier = blink::EncodePortConnectorMessage(message);
        if (!port_->Accept(&carrier)) {
          return false;
        }
      } else {
        frame_channel_->DeliverMessage(false, "echo", Copy(value));
      }
      while (main_.answers == before) {
        main_.Wait();
      }
    }
    return true;
  }

 private:
  base::SingleThreadTaskExecutor executor_;
  content::ContentClient content_client_;
  MainSide main_;
  std::unique_ptr<content::ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  mojo::Remote<vireo::mojom::MainToRendererIpc> control_;
  mojo::Remote<vireo::mojom::MainToRendererIpc> frame_channel_;
  std::unique_ptr<mojo::Connector> port_;
};

std::string g_vireo;

PageBrowser* Browser() {
  static PageBrowser* browser = new PageBrowser(g_vireo);
  return browser;
}

void PageRoundTrips(benchmark::State& state,
                    bool over_port,
                    const char* kind,
                    size_t size) {
  PageBrowser* browser = Browser();
  for (auto _ : state) {
    if (!browser->Batch(over_port, kind)) {
      state.SkipWithError("the page did not answer");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBatch * 2 * size);
}

void BM_RawSmall(benchmark::State& state) {
  bench::RawRoundTrips(state, g_raw_echo_fd, kSmallSize, kBatch);
}
void BM_RawLarge(benchmark::State& state) {
  bench::RawRoundTrips(state, g_raw_echo_fd, kLargeSize, kBatch);
}
void BM_FrameChannelSmall(benchmark::State& state) {
  PageRoundTrips(state, false, "small", kSmallSize);
}
void BM_FrameChannelLarge(benchmark::State& state) {
  PageRoundTrips(state, false, "large", kLargeSize);
}
void BM_PortSmall(benchmark::State& state) {
  PageRoundTrips(state, true, "small", kSmallSize);
}
void BM_PortLarge(benchmark::State& state) {
  PageRoundTrips(state, true, "large", kLargeSize);
}
BENCHMARK(BM_RawSmall)->UseRealTime();
BENCHMARK(BM_RawLarge)->UseRealTime();
BENCHMARK(BM_FrameChannelSmall)->UseRealTime();
BENCHMARK(BM_PortSmall)->UseRealTime();
BENCHMARK(BM_FrameChannelLarge)->UseRealTime();
BENCHMARK(BM_PortLarge)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The raw echo child is forked before any thread exists.
  int fds[2];
  CHECK_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  pid_t echo = fork();
  if (echo == 0) {
    close(fds[0]);
    bench::RunRawEcho(fds[1]);
  }
  close(fds[1]);
  g_raw_echo_fd = fds[0];

  base::CommandLine::Init(argc, argv);
  // The executable sits in the build directory, one level above bench/.
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  CHECK_GT(length, 0);
  self[length] = '\0';
  g_vireo = std::string(dirname(dirname(self))) + "/vireo";
  int result =
      vireo::bench::RunWithRatioPairs(argc, argv,
                                      {{"BM_FrameChannelSmall", "BM_RawSmall"},
                                       {"BM_PortSmall", "BM_RawSmall"},
                                       {"BM_FrameChannelLarge", "BM_RawLarge"},
                                       {"BM_PortLarge", "BM_RawLarge"}});
  close(g_raw_echo_fd);
  waitpid(echo, nullptr, 0);
  return result;
}
