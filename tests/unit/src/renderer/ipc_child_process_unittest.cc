// The page-message interfaces with a real renderer child: the executable
// started by the content layer in the renderer role, serving the test
// renderer client.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/mojo/core/simple_watcher.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/ipc_test_renderer_client.h"
#include "tests/support/child_process.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// The view is set from the member after the move, because `bytes` no longer holds the data by
// then. TextOf reads the view, so a message without it would look empty.
blink::CloneableMessage BytesMessage(std::vector<uint8_t> bytes) {
  blink::CloneableMessage message;
  message.owned_encoded_message = std::move(bytes);
  message.encoded_message = message.owned_encoded_message;
  return message;
}

std::string TextOf(const blink::CloneableMessage& message) {
  return {message.encoded_message.begin(), message.encoded_message.end()};
}

// The browser's end: records each call as "method:channel", answers
// requests, and quits when a wanted call has come.
class TestMain : public mojom::RendererToMainIpc {
 public:
  using RendererToMainIpc::SendMessageSync;

  // Internal messages are marked with a plus, so "hello" sent as internal is logged as
  // "send+:hello". The payload is kept by channel, and a later message on the same channel
  // replaces it.
  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    Record(std::string(internal ? "send+:" : "send:") + channel);
    // Stored after Record, which may already have asked the loop to quit. The loop ends after this
    // handler returns, so a test woken by WaitFor still finds the payload.
    payloads[channel] = TextOf(payload);
  }
  void SendMessageWithReply(bool /*internal*/,
                            const std::string& channel,
                            blink::CloneableMessage /*payload*/,
                            AnswerCallback callback) override {
    Record("reply:" + channel);
    // Answers with "r" inside the call; the child sends what it got back on the channel "answer",
    // where the test compares it.
    std::move(callback).Run(BytesMessage({'r'}));
  }
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override {
    // The ports are counted before the loop below releases their handles.
    Record("post:" + channel + ":" + std::to_string(payload.ports.size()));
    for (blink::MessagePortChannel& port : payload.ports) {
      mojo::ScopedMessagePipeHandle end = port.ReleaseHandle();
      // Writes into the port before `end` goes out of scope and closes this side of the pipe.
      end.core()->Write(end.side(), mojo::Message(1, 0));
    }
  }
  void SendMessageSync(bool /*internal*/,
                       const std::string& channel,
                       blink::CloneableMessage /*payload*/,
                       AnswerCallback callback) override {
    Record("sync:" + channel);
    // The renderer's thread is blocked until this runs. The letter differs from the "r" of
    // SendMessageWithReply, so mixed-up answers would show.
    std::move(callback).Run(BytesMessage({'s'}));
  }
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override {
    Record("embedder:" + channel);
    payloads[channel] = TextOf(payload);
  }

  bool Has(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Runs until `call` has come, under the watchdog.
  bool WaitFor(const std::string& call) {
    // The call may have come during an earlier wait. Without this check the loop would wait for a
    // second one and time out.
    if (Has(call)) {
      return true;
    }
    base::RunLoop run_loop;
    wanted_ = call;
    quit_ = run_loop.QuitClosure();
    bool arrived = base::test::RunLoopWithTimeout(run_loop);
    // Record must not run the closure of a loop that has ended.
    quit_.Reset();
    return arrived && Has(call);
  }

  std::vector<std::string> calls;
  std::map<std::string, std::string> payloads;

 private:
  void Record(std::string call) {
    // Logged before quitting, so that Has finds the call once the loop is done. Calls other than
    // the wanted one are recorded and the wait goes on.
    calls.push_back(call);
    if (quit_ && call == wanted_) {
      quit_.Run();
    }
  }

  std::string wanted_;
  base::RepeatingClosure quit_;
};

class ExitRecorder : public content::ChildProcessLauncher::Client {
 public:
  void OnChildProcessExited(int exit_code) override {
    ended = "exit " + std::to_string(exit_code);
    if (quit) {
      quit.Run();
    }
  }
  void OnChildProcessCrashed(int signal) override {
    ended = "signal " + std::to_string(signal);
    if (quit) {
      quit.Run();
    }
  }
  // Empty while the child runs, then "exit 0" or "signal 9", for example. It is set before quit
  // runs, and WaitForExit relies on both.
  std::string ended;
  base::RepeatingClosure quit;
};

// Appends a switch of its own to every child, as the runtime's browser
// client appends the runtime's.
class SwitchAppendingClient : public content::ContentBrowserClient {
 public:
  void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                      int child_process_id) override {
    // The value is the child's own id, which lets a test match the switch against the launcher it
    // came from.
    command_line->AppendSwitchASCII("appended-for-child",
                                    std::to_string(child_process_id));
  }
};

class IpcChildProcessTest : public testing::Test {
 protected:
  IpcChildProcessTest() {
    // Installed before SetUp launches the child, since the launch asks the browser client for its
    // extra switches.
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetContentClient(&content_client_);
  }
  ~IpcChildProcessTest() override { content::SetContentClient(nullptr); }

  void SetUp() override {
    ASSERT_TRUE(child_.Launch(kIpcTestRendererSwitch, &exits_));
    // Drops errors left by earlier tests in this process, so that a test counts its own.
    mojo::internal::TakeValidationErrorsForTesting();
  }

  void TearDown() override { child_.Close(); }

  // Waits until the child has ended and returns how.
  std::string WaitForExit() {
    // The exit may have been seen while another loop ran, in which case no further notice would
    // come to end a wait here.
    if (exits_.ended.empty()) {
      base::RunLoop run_loop;
      exits_.quit = run_loop.QuitClosure();
      // EXPECT, because ASSERT cannot be used in a function that returns a value. After a timeout
      // the result is an empty string.
      EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
      exits_.quit.Reset();
    }
    return exits_.ended;
  }

  base::test::TaskEnvironment task_environment_;
  SwitchAppendingClient browser_client_;
  content::ContentClient content_client_;
  ExitRecorder exits_;
  TestMain main_;
  // Declared after main_ and exits_, to which it is given pointers, so it is destroyed before
  // them.
  test::RendererChildLink child_{&main_};
};

TEST_F(IpcChildProcessTest, ExchangesEveryMethodBothWays) {
  // Renderer to browser, in the order sent, the blocking call answered
  // while the renderer's thread waited.
  ASSERT_TRUE(main_.WaitFor("send:port-reached"));
  // Just these five are compared by position. The answer to "ask" travels back while the child
  // goes on, so "send:answer" is waited for separately below.
  EXPECT_EQ(
      std::vector<std::string>(main_.calls.begin(), main_.calls.begin() + 5),
      (std::vector<std::string>{"embedder:argv", "send+:hello", "reply:ask",
                                "sync:sync", "send:sync-answer"}));
  // The byte given to the blocking call, sent back by the child on a channel of its own, shows
  // that the answer reached the waiting thread.
  EXPECT_EQ(main_.payloads["sync-answer"], "s");
  EXPECT_TRUE(main_.Has("post:ports:1"));
  ASSERT_TRUE(main_.WaitFor("send:answer"));
  EXPECT_EQ(main_.payloads["answer"], "r");
  // The child runs the executable in the renderer role with its switches.
  const std::string& argv = main_.payloads["argv"];
  EXPECT_NE(argv.find("--type=renderer"), std::string::npos) << argv;
  EXPECT_NE(argv.find(std::string("--") + kIpcTestRendererSwitch),
            std::string::npos);
  EXPECT_NE(argv.find("--appended-for-child=" +
                      std::to_string(child_.launcher()->child_process_id())),
            std::string::npos)
      << argv;

  // Browser to renderer.
  child_.to_renderer()->DeliverMessage(true, "d", BytesMessage({'x'}));
  ASSERT_TRUE(main_.WaitFor("send+:delivered:d"));
  EXPECT_EQ(main_.payloads["delivered:d"], "x");

  // handle1 goes to the child and handle0 stays here, to see what the child writes into its port.
  mojo::MessagePipe port;
  blink::TransferableMessage transferable;
  transferable.ports.emplace_back(std::move(port.handle1));
  child_.to_renderer()->DeliverTransferable("t", std::move(transferable));
  ASSERT_TRUE(main_.WaitFor("send:transferable:t:1"));
  // The renderer wrote into the port it got; the message crossed back.
  if (!port.handle0.core()->HasMessages(port.handle0.side())) {
    // Needed just when the port's message has not come yet; it travels apart from the call waited
    // for above.
    base::RunLoop port_loop;
    mojo::SimpleWatcher watcher(mojo::SimpleWatcher::ArmingPolicy::MANUAL);
    watcher.Watch(
        port.handle0, mojo::MOJO_HANDLE_SIGNAL_READABLE,
        base::BindRepeating([](base::RepeatingClosure quit, mojo::MojoResult,
                               mojo::MojoHandleSignals) { quit.Run(); },
                            port_loop.QuitClosure()));
    // With manual arming the watcher stays silent until this call, which also notifies if the port
    // is already readable. A message that came since the check is therefore not missed.
    watcher.ArmOrNotify();
    ASSERT_TRUE(base::test::RunLoopWithTimeout(port_loop));
  }
  EXPECT_TRUE(port.handle0.core()->Read(port.handle0.side()));

  base::FilePath path =
      base::FilePath(test::MakeTempDir()).AppendASCII("heap.snapshot");
  // Opened here and handed over as an open file, so the child writes through the handle and is
  // given no path.
  base::File file(path,
                  base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  ASSERT_TRUE(file.IsValid());
  // Starts without a value, which keeps a reported failure (false) apart from an answer that never
  // came.
  std::optional<bool> written;
  base::RunLoop snapshot_loop;
  child_.to_renderer()->WriteHeapSnapshot(
      std::move(file),
      base::BindOnce(
          [](std::optional<bool>* written, base::RepeatingClosure quit,
             bool success, int32_t /*os_error*/) {
            *written = success;
            quit.Run();
          },
          &written, snapshot_loop.QuitClosure()));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(snapshot_loop));
  EXPECT_EQ(written, true);
  EXPECT_EQ(test::ReadFileOrEmpty(path.value()), "snapshot");
  EXPECT_TRUE(mojo::internal::TakeValidationErrorsForTesting().empty());
}

TEST_F(IpcChildProcessTest, KilledChildGivesDisconnect) {
  ASSERT_TRUE(main_.WaitFor("send:port-reached"));
  base::RunLoop disconnected;
  // Set once the child is known to be up, so the disconnect seen here is the one caused by
  // Terminate.
  child_.receiver().set_disconnect_handler(disconnected.QuitClosure());
  child_.launcher()->Terminate();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(disconnected));
  // The lost channel and the child's exit are reported separately and may come in either order;
  // WaitForExit copes with both.
  EXPECT_EQ(WaitForExit(), "signal " + std::to_string(SIGKILL));
  EXPECT_FALSE(child_.channel()->is_connected());
}

TEST_F(IpcChildProcessTest, InvalidMessageClosesTheChildsChannel) {
  ASSERT_TRUE(main_.WaitFor("send:port-reached"));
  base::RunLoop disconnected;
  child_.receiver().set_disconnect_handler(disconnected.QuitClosure());
  child_.to_renderer()->DeliverMessage(false, "misbehave", BytesMessage({}));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(disconnected));
  // Taking the errors also empties the list. Exactly one is expected, as the channel closes on the
  // first bad message.
  std::vector<mojo::internal::ValidationErrorRecord> errors =
      mojo::internal::TakeValidationErrorsForTesting();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error, mojo::ValidationError::kUnexpectedNullPointer);
  EXPECT_EQ(errors[0].field, 2u);
  // With its channel gone the child ends by itself.
  EXPECT_EQ(WaitForExit(), "exit 0");
}

// A child held to a small bound of bytes left unread in the browser.
class FloodingChildTest : public IpcChildProcessTest {
 protected:
  // 1 << 20 is 1048576 bytes and a flood message carries 4 << 10 = 4096, so at most 256 of them
  // fit under the bound.
  static constexpr size_t kBound = 1 << 20;
  static constexpr size_t kSize = 4 << 10;

  void SetUp() override {
    // Set before the base SetUp launches the child, so the bound is in place from the child's
    // first message.
    content::ChildProcessLauncher::SetMaxUnreadBytesForTesting(kBound);
    IpcChildProcessTest::SetUp();
  }
  void TearDown() override {
    IpcChildProcessTest::TearDown();
    content::ChildProcessLauncher::SetMaxUnreadBytesForTesting(0);
  }
};

TEST_F(FloodingChildTest, AChildSendingFasterThanHandledIsCutOff) {
  ASSERT_TRUE(main_.WaitFor("send:port-reached"));
  // Calls from the child's start are left out of the count below.
  const size_t before = main_.calls.size();
  // Four times the bound, while this thread handles none of it: the
  // browser stops holding the child's messages at the bound and ends the
  // connection, and the child, its channel gone, ends.
  const std::string counts = "1024 " + std::to_string(kSize);
  child_.to_renderer()->DeliverMessage(
      false, "flood",
      BytesMessage(std::vector<uint8_t>(counts.begin(), counts.end())));
  siginfo_t info{};
  // Blocks this thread without running its loop, so nothing is handled while the child sends.
  // WNOWAIT leaves the ended child to be reaped by the launcher, which still has to report the
  // exit; a wait broken by a signal is retried.
  while (waitid(P_PID, static_cast<id_t>(child_.launcher()->pid()), &info,
                WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  // Any ending will do here, by exit or by signal; what counts is that one was reported.
  EXPECT_FALSE(WaitForExit().empty());
  // Handles whatever was still queued from before the cut-off, so that the count is complete.
  task_environment_.RunUntilIdle();
  const size_t floods = static_cast<size_t>(
      std::count(main_.calls.begin() + static_cast<std::ptrdiff_t>(before),
                 main_.calls.end(), std::string("send:flood")));
  // Some messages must have arrived, or the bound below would hold for a child that sent nothing.
  EXPECT_GT(floods, 0u);
  EXPECT_LE(floods * kSize, kBound);
  EXPECT_FALSE(child_.channel()->is_connected());
}

}  // namespace
}  // namespace vireo
