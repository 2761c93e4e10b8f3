/*
 * Runs a whole browser main through ContentMain and records what each stage sees of the UI and IO
 * threads. The delegate creates the clients, the browser client creates the main parts, and the
 * parts append lines to a journal owned by the delegate, which the test compares at the end. The
 * IO thread is known from the stage after thread creation until after the main loop, and gone once
 * threads are destroyed.
 */
#include "platform/content/public/browser/browser_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/content/public/app/content_main.h"
#include "platform/content/public/app/content_main_delegate.h"
#include "platform/content/public/browser/browser_main_parts.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {

// Records, per stage, whether the IO thread is known and whether the stage
// runs on the UI thread.
class RecordingParts : public BrowserMainParts {
 public:
  explicit RecordingParts(std::vector<std::string>* journal)
      : journal_(journal) {}
  int PreCreateThreads() override {
    Record("PreCreateThreads");
    return 0;
  }
  void PostCreateThreads() override {
    Record("PostCreateThreads");
    // The IO thread runs tasks, and not on the UI thread.
    bool on_io = false;
    // Both flags start at the opposite of the expected answer, so a task that failed to write them
    // would be noticed.
    bool on_ui = true;
    base::WaitableEvent done;
    GetIOThreadTaskRunner()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](bool* io, bool* ui, base::WaitableEvent* event) {
                         *io = BrowserThread::CurrentlyOn(BrowserThread::IO);
                         *ui = BrowserThread::CurrentlyOn(BrowserThread::UI);
                         event->Signal();
                       },
                       &on_io, &on_ui, &done));
    // Keeps the locals alive until the task has used them. It also blocks the UI thread, so the
    // task can finish only if another thread runs it.
    done.Wait();
    journal_->push_back(std::string("io task: on io ") +
                        (on_io ? "yes" : "no") + ", on ui " +
                        (on_ui ? "yes" : "no"));
  }
  void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& loop) override {
    // Lets the main loop end once it has no work left; nothing else in this test asks it to quit.
    loop->QuitWhenIdle();
  }
  void PostMainMessageLoopRun() override { Record("PostMainMessageLoopRun"); }
  void PostDestroyThreads() override { Record("PostDestroyThreads"); }

 private:
  void Record(const std::string& stage) {
    journal_->push_back(
        stage + ": io " +
        (BrowserThread::IsThreadInitialized(BrowserThread::IO) ? "yes" : "no") +
        ", on ui " +
        (BrowserThread::CurrentlyOn(BrowserThread::UI) ? "yes" : "no"));
  }

  std::vector<std::string>* journal_;
};

class Client : public ContentBrowserClient {
 public:
  explicit Client(std::vector<std::string>* journal) : journal_(journal) {}
  std::unique_ptr<BrowserMainParts> CreateBrowserMainParts(bool) override {
    return std::make_unique<RecordingParts>(journal_);
  }

 private:
  std::vector<std::string>* journal_;
};

class Delegate : public ContentMainDelegate {
 public:
  // Declared ahead of the clients, so it is destroyed after the browser client that points to it.
  std::vector<std::string> journal;

  ContentClient* CreateContentClient() override {
    content_client_ = std::make_unique<ContentClient>();
    // The caller gets a plain pointer and ownership stays here, so the delegate must outlive
    // ContentMain.
    return content_client_.get();
  }
  ContentBrowserClient* CreateContentBrowserClient() override {
    browser_client_ = std::make_unique<Client>(&journal);
    return browser_client_.get();
  }

 private:
  std::unique_ptr<ContentClient> content_client_;
  std::unique_ptr<ContentBrowserClient> browser_client_;
};

TEST(BrowserThreadTest, IoThreadIsKnownOnlyWhileItRuns) {
  // The command line and the path service are process-wide, so leftovers of earlier tests are
  // dropped before the main function starts.
  base::CommandLine::Reset();
  const char* argv[] = {"vireo"};
  base::CommandLine::Init(1, argv);
  base::PathService::ResetForTesting();
  Delegate delegate;
  EXPECT_EQ(ContentMain(ContentMainParams(&delegate)), 0);
  // Comparing whole vectors also checks the order of the stages and that no stage is recorded
  // twice.
  EXPECT_EQ(delegate.journal, (std::vector<std::string>{
                                  "PreCreateThreads: io no, on ui yes",
                                  "PostCreateThreads: io yes, on ui yes",
                                  "io task: on io yes, on ui no",
                                  "PostMainMessageLoopRun: io yes, on ui yes",
                                  "PostDestroyThreads: io no, on ui yes",
                              }));
  // After the main function returns even the UI thread is no longer registered, and asking for the
  // IO runner gives null.
  EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::UI));
  EXPECT_EQ(GetIOThreadTaskRunner(), nullptr);
  base::CommandLine::Reset();
}

}  // namespace
}  // namespace content
