// Page documents in a real renderer child: the executable started by the
// content layer in the renderer role parses pages in its own isolate and
// reports their document events back over the page-message interface.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/common/content_client.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/renderer/test/page_document_test_renderer_client.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// Drives a real renderer child and checks the document events it reports. The fixture launches the
// child and waits for its started event, the tests send it load, click or crash commands, and the
// replies gather in recorder_ while the end of the process goes to ExitRecorder. That class keeps
// the end as text and then runs quit, so a test has to set quit before it waits and look at ended
// first.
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
    // The text is stored before quit runs, because the woken test reads it at once. A null quit
    // means that no test is waiting.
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
    ASSERT_TRUE(child_.Launch(kPageDocumentTestRendererSwitch, &exits_));
    ASSERT_TRUE(recorder_.WaitFor("started"));
  }

  void TearDown() override { child_.Close(); }

  void Send(const std::string& channel, const std::string& text) {
    child_.Send(channel, text);
  }

  base::test::TaskEnvironment task_environment_;
  content::ContentClient content_client_;
  ExitRecorder exits_;
  test::PageEventRecorder recorder_;
  // Declared after exits_ and recorder_, so it is destroyed before the objects it was given
  // pointers to.
  test::RendererChildLink child_{&recorder_};
};

TEST_F(PageDocumentChildProcessTest, ReportsDocumentEventsInOrder) {
  Send("load",
       "file:///site/index.html\n"
       "<!doctype html><title>Home</title><link rel=icon href=i.png>"
       "<iframe name=side src=side.html></iframe><a id=next href=next.html>");
  ASSERT_TRUE(recorder_.WaitFor("load"));
  EXPECT_EQ(recorder_.events(), (std::vector<std::string>{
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

// A renderer's page engine starts before Node.js does, under V8 flags of
// its own: the build's cache of the DOM library is made under the same ones,
// so V8 takes it instead of compiling the library from source.
TEST_F(PageDocumentChildProcessTest, TheDomLibraryCompilesFromTheBuildsCache) {
  Send("load", "file:///site/index.html\n<!doctype html><title>T</title>");
  ASSERT_TRUE(recorder_.WaitFor("load"));
  Send("compile-kind", "");
  EXPECT_TRUE(recorder_.WaitFor("compiled from cache"));
}

TEST_F(PageDocumentChildProcessTest, ACrashingPageEndsTheRendererBySignal) {
  Send("crash", "");
  base::RunLoop run_loop;
  exits_.quit = run_loop.QuitClosure();
  // Once an end is recorded no second one would come to stop the loop, so it runs only while ended
  // is empty.
  if (exits_.ended.empty()) {
    EXPECT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  }
  // On Linux SIGSEGV is 11, so this expects "signal 11"; a plain exit would read "exit" and fail.
  EXPECT_EQ(exits_.ended, "signal " + std::to_string(SIGSEGV));
}

}  // namespace
}  // namespace vireo
