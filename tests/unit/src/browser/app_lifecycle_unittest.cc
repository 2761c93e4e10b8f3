/*
 * Drives AppLifecycle through start-up, quitting, focusing and its ready promise, and checks the
 * exact order in which it calls its observers. A RecordingObserver writes every call into a shared
 * Journal, which the tests compare as a whole. FakeWindow stands for an open window and either
 * reports its destruction in a later task or refuses to close, so a quit can be seen waiting,
 * finishing or being abandoned. Most tests use LifecycleUnderTest, make a request, run pending
 * tasks and then read the journal and the lifecycle's flags. The promise tests need a Node
 * environment instead of the task environment.
 */
#include "src/browser/app_lifecycle.h"

#include <gtest/gtest.h>
#include <v8-promise.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/user_data_path_key.h"
#include "src/browser/app_lifecycle_observer.h"
#include "src/window/host_window.h"
#include "src/window/test/fake_host_window.h"
#include "src/window/window_registry.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using Journal = std::vector<std::string>;

enum class Prevent { kNone, kBeforeQuit, kQuitImminent };

// Writes every slot it sees into a shared journal, prefixed with its name.
class RecordingObserver : public AppLifecycleObserver {
 public:
  RecordingObserver(std::string name, Journal* journal)
      : name_(std::move(name)), journal_(journal) {}

  void set_prevent(Prevent prevent) { prevent_ = prevent; }

  // The answer is ORed into the flag, so a veto already given by an earlier observer is kept
  // rather than overwritten.
  void BeforeQuitRequested(bool* prevent) override {
    Record("before-quit");
    *prevent = *prevent || prevent_ == Prevent::kBeforeQuit;
  }
  void QuitImminent(bool* prevent) override {
    Record("quit-imminent");
    *prevent = *prevent || prevent_ == Prevent::kQuitImminent;
  }
  void LastWindowClosed() override { Record("last-window-closed"); }
  void QuitStarted() override { Record("quit-started"); }
  void LaunchStarting() override { Record("launch-starting"); }
  // Records the "seen" value it was handed and then overwrites it with its own name. Were one
  // dictionary shared by observers a and b, the second entry would read "b:launch-finished:a"
  // instead of "b:launch-finished:none".
  void LaunchFinished(base::Value::Dict launch_info) override {
    const std::string* seen = launch_info.FindString("seen");
    Record("launch-finished" + (seen ? ":" + *seen : std::string()));
    // Only this observer's copy changes.
    launch_info.Set("seen", name_);
  }
  void AccessibilityChanged() override { Record("accessibility"); }
  void MainLoopAboutToRun() override { Record("main-loop"); }
  void ThreadsAboutToStart() override { Record("threads"); }

 private:
  void Record(const std::string& slot) {
    journal_->push_back(name_ + ":" + slot);
  }

  const std::string name_;
  // Not owned, and must outlive the observer. Several observers may write to one journal, which is
  // how the order between them becomes visible.
  Journal* const journal_;
  Prevent prevent_ = Prevent::kNone;
};

// A window that closes in a later task, or refuses to close.
class FakeWindow : public FakeHostWindow {
 public:
  enum class OnClose { kCloseLater, kRefuse };

  explicit FakeWindow(OnClose on_close, bool visible = true)
      : on_close_(on_close), visible_(visible) {}

  int focus_count() const { return focus_count_; }

  // Only requests to gain focus are counted; Focus(false) adds nothing.
  void Focus(bool focus) override { focus_count_ += focus ? 1 : 0; }
  bool IsVisible() const override { return visible_; }
  // A refusal is reported to the registry before Close returns, whereas a real close only posts a
  // task. The caller therefore gets control back with the window still open, and the quit has to
  // resume later.
  void Close() override {
    if (on_close_ == OnClose::kRefuse) {
      WindowRegistry::GetInstance()->NotifyCloseCancelled(this);
      return;
    }
    // The task is bound to a weak pointer, so it is dropped if the window has been destroyed
    // before it runs.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(&FakeWindow::NotifyDestroyedOnce, GetWeakPtr()));
  }

 private:
  const OnClose on_close_;
  const bool visible_;
  int focus_count_ = 0;
};

// A lifecycle with one recording observer.
struct LifecycleUnderTest {
  // Observer calls start here; the destructor unregisters before any member goes, so the lifecycle
  // never holds a pointer to a dead observer.
  LifecycleUnderTest() { lifecycle.AddObserver(&observer); }
  ~LifecycleUnderTest() { lifecycle.RemoveObserver(&observer); }

  // Declared first because the observer's initializer takes its address. Members are destroyed in
  // reverse, so the journal also outlasts the observer and the lifecycle.
  Journal journal;
  RecordingObserver observer{"a", &journal};
  AppLifecycle lifecycle;
};

class AppLifecycleTest : public testing::Test {
 protected:
  // Provides the current default task runner that FakeWindow::Close and the run loops need. As a
  // fixture member it outlives everything declared in a test body.
  base::test::TaskEnvironment task_environment_;
};

TEST_F(AppLifecycleTest, ObserversSeeStartUpSlotsInOrder) {
  LifecycleUnderTest test;
  RecordingObserver second("b", &test.journal);
  test.lifecycle.AddObserver(&second);
  base::Value::Dict launch_info;
  launch_info.Set("seen", "none");

  test.lifecycle.NotifyThreadsAboutToStart();
  test.lifecycle.NotifyLaunchStarting();
  test.lifecycle.MarkReady(std::move(launch_info));
  test.lifecycle.NotifyMainLoopAboutToRun();
  test.lifecycle.NotifyAccessibilityChange();

  EXPECT_TRUE(test.lifecycle.IsReady());
  // Each observer gets its own copy of the launch information.
  EXPECT_EQ(test.journal,
            (Journal{"a:threads", "b:threads", "a:launch-starting",
                     "b:launch-starting", "a:launch-finished:none",
                     "b:launch-finished:none", "a:main-loop", "b:main-loop",
                     "a:accessibility", "b:accessibility"}));
  // LifecycleUnderTest removes only its own observer, and this one is destroyed before the
  // lifecycle, so it has to be removed by hand.
  test.lifecycle.RemoveObserver(&second);
}

TEST_F(AppLifecycleTest, QuitRunsItsStagesInOrder) {
  using OnClose = FakeWindow::OnClose;
  // One quit attempt: how many windows are open, how they react to Close, which question is
  // vetoed, and the journal expected once all tasks have run. The last field is the expected value
  // of is_quitting(), shutdown_begun() and the quit closure's flag alike.
  struct Case {
    const char* name;
    int windows;
    OnClose on_close;
    Prevent prevent;
    Journal journal;
    bool shutdown_begun;
  };
  const Journal kFullQuit = {"a:before-quit", "a:quit-imminent",
                             "a:quit-started"};
  const Case kCases[] = {
      {"no windows", 0, OnClose::kCloseLater, Prevent::kNone, kFullQuit, true},
      {"windows close first", 2, OnClose::kCloseLater, Prevent::kNone,
       kFullQuit, true},
      {"quit request prevented",
       1,
       OnClose::kCloseLater,
       Prevent::kBeforeQuit,
       {"a:before-quit"},
       false},
      {"imminent quit prevented",
       0,
       OnClose::kCloseLater,
       Prevent::kQuitImminent,
       {"a:before-quit", "a:quit-imminent"},
       false},
      {"imminent quit prevented after the windows closed",
       1,
       OnClose::kCloseLater,
       Prevent::kQuitImminent,
       {"a:before-quit", "a:quit-imminent"},
       false},
      {"window refuses to close",
       1,
       OnClose::kRefuse,
       Prevent::kNone,
       {"a:before-quit"},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared before the lifecycle and so destroyed after it. Windows that are still open at the
    // end of a case cannot add entries to the journal when they go.
    std::vector<std::unique_ptr<FakeWindow>> windows;
    for (int i = 0; i < c.windows; ++i) {
      windows.push_back(std::make_unique<FakeWindow>(c.on_close));
    }
    LifecycleUnderTest test;
    test.observer.set_prevent(c.prevent);
    bool loop_quit = false;
    test.lifecycle.SetQuitClosure(
        base::BindOnce([](bool* quit) { *quit = true; }, &loop_quit));

    // What is already in the journal when this returns depends on the windows. With two that close
    // later it holds 1 entry and reaches 3 only after the tasks run; with no windows all 3 are
    // there at once, and with a refusal the single entry is final.
    test.lifecycle.RequestQuit();
    // Closing windows and the quit closure both arrive as tasks.
    EXPECT_EQ(test.journal.size(),
              c.windows && c.on_close == OnClose::kCloseLater
                  ? 1u
                  : c.journal.size());
    task_environment_.RunUntilIdle();

    EXPECT_EQ(test.journal, c.journal);
    // A veto or a refusal has to reset the quitting state as well as stop the shutdown, or the
    // next request would be ignored.
    EXPECT_EQ(test.lifecycle.is_quitting(), c.shutdown_begun);
    EXPECT_EQ(test.lifecycle.shutdown_begun(), c.shutdown_begun);
    EXPECT_EQ(loop_quit, c.shutdown_begun);
  }
}

TEST_F(AppLifecycleTest, PreventedQuitLeavesTheApplicationRunning) {
  LifecycleUnderTest test;
  test.observer.set_prevent(Prevent::kBeforeQuit);
  test.lifecycle.RequestQuit();
  // Not quitting, so a later request is asked about again and may proceed.
  test.observer.set_prevent(Prevent::kNone);
  test.lifecycle.RequestQuit();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(test.journal, (Journal{"a:before-quit", "a:before-quit",
                                   "a:quit-imminent", "a:quit-started"}));
}

TEST_F(AppLifecycleTest, QuitRequestWhileQuittingDoesNothing) {
  FakeWindow window(FakeWindow::OnClose::kCloseLater);
  LifecycleUnderTest test;
  test.lifecycle.RequestQuit();
  // The window's close task is still pending here, so this request meets a quit in progress. A
  // second "a:before-quit" in the journal would mean the observers had been asked twice.
  test.lifecycle.RequestQuit();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(test.journal,
            (Journal{"a:before-quit", "a:quit-imminent", "a:quit-started"}));
  // Shutdown runs once.
  test.lifecycle.BeginShutdown();
  EXPECT_EQ(test.journal.size(), 3u);
}

TEST_F(AppLifecycleTest, LastWindowClosedWithoutQuitIsOnlyReported) {
  LifecycleUnderTest test;
  { FakeWindow window(FakeWindow::OnClose::kCloseLater); }
  // The window was destroyed without Close being called and no task has run since, so the report
  // is made during the destruction itself.
  EXPECT_EQ(test.journal, Journal{"a:last-window-closed"});
  EXPECT_FALSE(test.lifecycle.shutdown_begun());
}

TEST_F(AppLifecycleTest, QuitBeforeTheLoopRunsEndsTheLoopAtOnce) {
  LifecycleUnderTest test;
  test.lifecycle.RequestQuit();
  // With no windows open, shutdown begins inside RequestQuit, before there is a closure to run.
  ASSERT_TRUE(test.lifecycle.shutdown_begun());

  base::RunLoop loop;
  // The closure arrives after shutdown has begun, so setting it must be enough to end the loop. If
  // it were merely stored, the loop would run into the timeout and the expectation below would
  // fail.
  test.lifecycle.SetQuitClosure(loop.QuitClosure());
  EXPECT_TRUE(base::test::RunLoopWithTimeout(loop));
}

TEST_F(AppLifecycleTest, ShutdownFromATaskEndsTheRunningLoop) {
  LifecycleUnderTest test;
  base::RunLoop loop;
  test.lifecycle.SetQuitClosure(loop.QuitClosure());
  // Unretained holds because the loop runs within this test body, while the lifecycle is still
  // alive.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&AppLifecycle::RequestQuit,
                                base::Unretained(&test.lifecycle)));
  EXPECT_TRUE(base::test::RunLoopWithTimeout(loop));
  EXPECT_TRUE(test.lifecycle.shutdown_begun());
}

TEST_F(AppLifecycleTest, FocusesTheFirstVisibleWindowOnly) {
  // The hidden window is created first, so choosing simply the first window would fail the test.
  FakeWindow hidden(FakeWindow::OnClose::kCloseLater, /*visible=*/false);
  FakeWindow first(FakeWindow::OnClose::kCloseLater, /*visible=*/true);
  FakeWindow second(FakeWindow::OnClose::kCloseLater, /*visible=*/true);
  LifecycleUnderTest test;
  test.lifecycle.FocusApp();
  EXPECT_EQ(hidden.focus_count(), 0);
  EXPECT_EQ(first.focus_count(), 1);
  EXPECT_EQ(second.focus_count(), 0);
}

TEST_F(AppLifecycleTest, MarkReadyCreatesTheUserDataDirectory) {
  base::FilePath temp;
  ASSERT_TRUE(base::GetTempDir(&temp));
  base::FilePath root;
  ASSERT_TRUE(base::CreateTemporaryDirInDir(temp, "lifecycle", &root));
  // Two levels are missing below the fresh root, and the override is told not to create them, so
  // MarkReady has to make the parent folder too.
  const base::FilePath user_data = root.Append("app").Append("data");
  ASSERT_TRUE(base::PathService::OverrideAndCreateIfNeeded(
      content::DIR_USER_DATA, user_data, /*is_absolute=*/true,
      /*create=*/false));
  LifecycleUnderTest test;
  test.lifecycle.MarkReady(base::Value::Dict());
  EXPECT_TRUE(base::DirectoryExists(user_data));
  EXPECT_EQ(content::GetUserDataPathKey(), content::DIR_USER_DATA);
  EXPECT_TRUE(base::DeletePathRecursively(root));
  // The override is process-wide and would otherwise point later tests at a folder that has just
  // been deleted.
  base::PathService::RemoveOverrideForTests(content::DIR_USER_DATA);
}

// The ready promise: made before or after `MarkReady`, it settles once.
class AppLifecycleReadyPromiseTest : public testing::TestWithParam<bool> {};

TEST_P(AppLifecycleReadyPromiseTest, ResolvesOnceWhenReady) {
  const bool ready_first = GetParam();
  test::NodeTestEnvironment env;
  {
    // The inner scope destroys the lifecycle before the environment and its isolate go away.
    AppLifecycle lifecycle;
    if (ready_first) {
      lifecycle.MarkReady(base::Value::Dict());
    }
    v8::Local<v8::Promise> promise = lifecycle.GetReadyPromise(env.isolate());
    // Both calls must return the same promise object, not two promises that happen to settle
    // alike.
    EXPECT_TRUE(promise == lifecycle.GetReadyPromise(env.isolate()));
    EXPECT_EQ(promise->State(),
              ready_first ? v8::Promise::kFulfilled : v8::Promise::kPending);
    // The script resets a global counter and yields a function that attaches one reaction to the
    // promise passed in, so the counter shows how often that reaction ran.
    v8::Local<v8::Function> count =
        env.RunScript("globalThis.settled = 0; (p) => p.then(() => ++settled)")
            .As<v8::Function>();
    v8::Local<v8::Value> argv[] = {promise};
    ASSERT_FALSE(
        count->Call(env.context(), env.context()->Global(), 1, argv).IsEmpty());
    // Reactions run as microtasks, so even a promise that is already fulfilled is counted only
    // after this. The count is then 1 if MarkReady came first and 0 if the promise is still
    // pending.
    env.RunUntilIdle();
    EXPECT_EQ(env.RunScriptToString("settled"), ready_first ? "1" : "0");

    if (!ready_first) {
      lifecycle.MarkReady(base::Value::Dict());
    }
    env.RunUntilIdle();
    EXPECT_EQ(promise->State(), v8::Promise::kFulfilled);
    EXPECT_EQ(env.RunScriptToString("settled"), "1");
  }
}

// Bool() supplies false and true, so both orders of MarkReady and GetReadyPromise are run.
INSTANTIATE_TEST_SUITE_P(BeforeOrAfterReady,
                         AppLifecycleReadyPromiseTest,
                         testing::Bool());

}  // namespace
}  // namespace vireo
