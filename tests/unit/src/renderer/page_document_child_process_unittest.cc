// Page documents in a real renderer child: the executable started by the
// content layer in the renderer role parses pages in its own isolate and
// reports their document events back over the page-message interface.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/page_document_test_renderer_client.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

blink::CloneableMessage TextMessage(const std::string& text) {
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(text.begin(), text.end());
  message.encoded_message = message.owned_encoded_message;
  return message;
}

// The browser's end: keeps the renderer's events in order.
class EventRecorder : public mojom::RendererToMainIpc {
 public:
  void SendMessage(bool /*internal*/,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    if (channel != "event") {
      return;
    }
    events.emplace_back(payload.encoded_message.begin(),
                        payload.encoded_message.end());
    if (quit_ && events.back() == wanted_) {
      quit_.Run();
    }
  }
  void SendMessageWithReply(bool,
                            const std::string&,
                            blink::CloneableMessage,
                            AnswerCallback) override {}
  void PostTransferable(const std::string&,
                        blink::TransferableMessage) override {}
  void SendMessageSync(bool,
                       const std::string&,
                       blink::CloneableMessage,
                       AnswerCallback callback) override {
    std::move(callback).Run(blink::CloneableMessage());
  }
  void SendToEmbedder(const std::string&, blink::CloneableMessage) override {}

  // Runs until the event `event` has come, under the watchdog.
  bool WaitFor(const std::string& event) {
    for (const std::string& seen : events) {
      if (seen == event) {
        return true;
      }
    }
    base::RunLoop run_loop;
    wanted_ = event;
    quit_ = run_loop.QuitClosure();
    bool arrived = base::test::RunLoopWithTimeout(run_loop);
    quit_.Reset();
    return arrived;
  }

  std::vector<std::string> events;

 private:
  std::string wanted_;
  base::RepeatingClosure quit_;
};

class ExitRecorder : public content::ChildProcessLauncher::Client {
 public:
  void OnChildProcessExited(int exit_code) override {
    Ended("exit " + std::to_string(exit_code));
  }
  void OnChildProcessCrashed(int signal) override {
    Ended("signal " + std::to_string(signal));
  }
  std::string ended;
  base::RepeatingClosure quit;

 private:
  void Ended(std::string how) {
    ended = std::move(how);
    if (quit) {
      quit.Run();
    }
  }
};

class PageDocumentChildProcessTest : public testing::Test {
 protected:
  PageDocumentChildProcessTest() {
    content::SetContentClient(&content_client_);
  }
  ~PageDocumentChildProcessTest() override {
    content::SetContentClient(nullptr);
  }

  void SetUp() override {
    ASSERT_TRUE(base::PathService::Override(
        content::CHILD_PROCESS_EXE, base::FilePath(test::VireoExecutable())));
    base::CommandLine extra(base::CommandLine::NO_PROGRAM);
    extra.AppendSwitch(kPageDocumentTestRendererSwitch);
    launcher_ = content::ChildProcessLauncher::Launch(
        ::switches::kRendererProcess, extra, &exits_);
    ASSERT_TRUE(launcher_);
    channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
        launcher_->TakeChannel());
    channel_->AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(
            [](PageDocumentChildProcessTest* self,
               mojo::PendingAssociatedEndpoint endpoint) {
              self->receiver_.Bind(
                  mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
                      std::move(endpoint)));
            },
            base::Unretained(this)));
    channel_->GetInterface(to_renderer_.BindNewPipeAndPassReceiver());
    ASSERT_TRUE(recorder_.WaitFor("started"));
  }

  void TearDown() override {
    receiver_.reset();
    to_renderer_.reset();
    channel_.reset();
    launcher_.reset();
  }

  void Send(const std::string& channel, const std::string& text) {
    to_renderer_->DeliverMessage(false, channel, TextMessage(text));
  }

  base::test::TaskEnvironment task_environment_;
  content::ContentClient content_client_;
  ExitRecorder exits_;
  std::unique_ptr<content::ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  EventRecorder recorder_;
  mojo::AssociatedReceiver<mojom::RendererToMainIpc> receiver_{&recorder_};
  mojo::Remote<mojom::MainToRendererIpc> to_renderer_;
};

TEST_F(PageDocumentChildProcessTest, ReportsDocumentEventsInOrder) {
  Send("load",
       "file:///site/index.html\n"
       "<!doctype html><title>Home</title><link rel=icon href=i.png>"
       "<iframe name=side src=side.html></iframe><a id=next href=next.html>");
  ASSERT_TRUE(recorder_.WaitFor("load"));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{
                                  "started",
                                  "frame side file:///site/side.html",
                                  "title Home",
                                  "DOMContentLoaded",
                                  "icons file:///site/i.png",
                                  "load",
                              }));
  Send("click", "#next");
  EXPECT_TRUE(recorder_.WaitFor("navigate file:///site/next.html 1"));
}

TEST_F(PageDocumentChildProcessTest, ACrashingPageEndsTheRendererBySignal) {
  Send("crash", "");
  base::RunLoop run_loop;
  exits_.quit = run_loop.QuitClosure();
  if (exits_.ended.empty()) {
    EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }
  EXPECT_EQ(exits_.ended, "signal " + std::to_string(SIGSEGV));
}

}  // namespace
}  // namespace vireo
