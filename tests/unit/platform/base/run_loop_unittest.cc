/*
 * Exercises the loop that runs a thread's tasks: the order in which they run, the ways a loop can
 * be told to stop, nesting, observers and teardown. Tests post closures to the executor's runner,
 * run a loop on the same thread, and then compare a log of strings with the expected order. The
 * executor must exist before a loop is built or a task posted. Loops that depend on a delay or on
 * another thread are run with a timeout, so a lost wake-up fails the test instead of hanging it.
 */
#include "platform/base/run_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/pending_task.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/current_thread.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_observer.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/base/time/time.h"

namespace base {
namespace {

// The members are public because task lambdas reach them through a plain RunLoopTest pointer.
class RunLoopTest : public testing::Test {
 public:
  // The closure keeps a raw pointer to the log, so it may run only while the fixture is alive.
  OnceClosure Append(std::string entry) {
    return BindOnce([](std::vector<std::string>* log,
                       std::string entry) { log->push_back(std::move(entry)); },
                    &log_, std::move(entry));
  }
  scoped_refptr<SingleThreadTaskRunner> runner() {
    return executor_.task_runner();
  }

  // Destroyed after the log, since it is declared first. Tasks still queued then are dropped
  // without running, so none of them touches the dead log.
  SingleThreadTaskExecutor executor_;
  std::vector<std::string> log_;
};

TEST_F(RunLoopTest, ExecutorInstallsTheDefaultRunners) {
  EXPECT_EQ(SingleThreadTaskRunner::GetCurrentDefault(), runner());
  EXPECT_EQ(SequencedTaskRunner::GetCurrentDefault().get(), runner().get());
  EXPECT_TRUE(runner()->BelongsToCurrentThread());
  EXPECT_TRUE(CurrentThread::IsSet());
  // Having an executor on the thread does not count as running; that takes a RunLoop inside Run().
  EXPECT_FALSE(RunLoop::IsRunningOnCurrentThread());
}

// The posting order is deliberately mixed. Both immediate tasks go first although "late" was
// posted before them, the two 10 ms tasks tie and keep their posting order, and the quit at 40 ms
// comes after "late" at 30 ms.
TEST_F(RunLoopTest, ImmediateTasksRunFifoAndDelayedByTimeThenPostOrder) {
  RunLoop loop;
  runner()->PostDelayedTask(FROM_HERE, Append("late"), Milliseconds(30));
  runner()->PostDelayedTask(FROM_HERE, Append("soon 1"), Milliseconds(10));
  runner()->PostTask(FROM_HERE, Append("now 1"));
  runner()->PostDelayedTask(FROM_HERE, Append("soon 2"), Milliseconds(10));
  runner()->PostTask(FROM_HERE, Append("now 2"));
  runner()->PostDelayedTask(FROM_HERE, loop.QuitClosure(), Milliseconds(40));
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  EXPECT_EQ(log_, (std::vector<std::string>{"now 1", "now 2", "soon 1",
                                            "soon 2", "late"}));
}

TEST_F(RunLoopTest, DelayedTaskWaitsAtLeastItsDelay) {
  RunLoop loop;
  // Taken before posting, so the measured span covers the whole delay.
  TimeTicks posted = TimeTicks::Now();
  TimeTicks ran;
  runner()->PostDelayedTask(FROM_HERE,
                            BindOnce(
                                [](TimeTicks* ran, RepeatingClosure quit) {
                                  *ran = TimeTicks::Now();
                                  quit.Run();
                                },
                                &ran, loop.QuitClosure()),
                            Milliseconds(20));
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  // Only the lower bound is checked, because a busy machine may run the task later than 20 ms.
  EXPECT_GE(ran - posted, Milliseconds(20));
}

TEST_F(RunLoopTest, QuitClosureFromAnotherThreadEndsRun) {
  RunLoop loop;
  WaitableEvent running;
  // Runs as the loop's first task, so the other thread calls quit on a loop that is already
  // running and not on one that has yet to start.
  runner()->PostTask(FROM_HERE,
                     BindOnce(&WaitableEvent::Signal, Unretained(&running)));
  std::thread other([&running, quit = loop.QuitClosure()] {
    running.Wait();
    quit.Run();
  });
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  // The thread uses the local event, so it has to finish before the event is destroyed.
  other.join();
}

TEST_F(RunLoopTest, CrossThreadPostsWakeTheLoop) {
  RunLoop loop;
  std::thread other([this, quit = loop.QuitClosure()] {
    // The two posts may land before or during Run(). Either way they keep their order, so the
    // entry is logged before the loop is told to quit.
    runner()->PostTask(FROM_HERE, Append("from other"));
    runner()->PostTask(FROM_HERE, quit);
  });
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  other.join();
  EXPECT_EQ(log_, std::vector<std::string>{"from other"});
}

TEST_F(RunLoopTest, QuitReturnsAfterTheCurrentTask) {
  RunLoop loop;
  runner()->PostTask(FROM_HERE,
                     BindOnce(
                         [](RunLoop* loop, std::vector<std::string>* log) {
                           // Quit() does not cut the current task short: the entry below is still
                           // logged, and only then does the loop return, leaving "after quit" in
                           // the queue.
                           loop->Quit();
                           log->push_back("quitting task ends");
                         },
                         Unretained(&loop), &log_));
  runner()->PostTask(FROM_HERE, Append("after quit"));
  loop.Run();
  EXPECT_EQ(log_, std::vector<std::string>{"quitting task ends"});
  // Quitting ended one loop but did not discard its queue; a fresh loop on the same thread picks
  // the task up.
  RunLoop().RunUntilIdle();
  EXPECT_EQ(log_.back(), "after quit");
}

TEST_F(RunLoopTest, QuitBeforeRunReturnsAtOnce) {
  runner()->PostTask(FROM_HERE, Append("never in this loop"));
  RunLoop loop;
  // The request is remembered by a loop that has not started, so Run() returns without touching
  // the task already queued.
  loop.QuitClosure().Run();
  loop.Run();
  EXPECT_TRUE(log_.empty());
}

TEST_F(RunLoopTest, RunUntilIdleRunsWhatTasksPost) {
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test) {
                                      test->runner()->PostTask(
                                          FROM_HERE,
                                          test->Append("posted by task"));
                                    },
                                    Unretained(this)));
  // Idle means that nothing is ready now. The loop must return without waiting 100 seconds for
  // this task.
  runner()->PostDelayedTask(FROM_HERE, Append("not due"), Seconds(100));
  RunLoop().RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>{"posted by task"});
}

// The outer quit request is already queued when the first task starts, so the nested loop runs it
// ahead of the tasks posted inside. The nested loop then holds back "non-nestable", runs
// "nestable" and goes idle. Once "nested done" is logged, the outer loop runs the held task before
// it stops.
TEST_F(RunLoopTest, NestedLoopRunsOnlyNestableTasks) {
  RunLoop outer;
  runner()->PostTask(
      FROM_HERE,
      BindOnce(
          [](RunLoopTest* test) {
            EXPECT_FALSE(RunLoop::IsNestedOnCurrentThread());
            RunLoop nested;
            test->runner()->PostNonNestableTask(FROM_HERE,
                                                test->Append("non-nestable"));
            test->runner()->PostTask(FROM_HERE, test->Append("nestable"));
            test->runner()->PostTask(
                FROM_HERE,
                BindOnce(
                    [](RunLoop* nested) {
                      EXPECT_TRUE(RunLoop::IsNestedOnCurrentThread());
                      // Quitting when idle shows that a held-back non-nestable task does not keep
                      // the nested loop busy.
                      nested->QuitWhenIdle();
                    },
                    Unretained(&nested)));
            nested.Run();
            test->log_.push_back("nested done");
          },
          Unretained(this)));
  // Has to be the when-idle form: this closure runs inside the nested loop, and a plain quit would
  // end the outer loop before it reached the non-nestable task.
  runner()->PostTask(FROM_HERE, outer.QuitWhenIdleClosure());
  ASSERT_TRUE(test::RunLoopWithTimeout(outer));
  EXPECT_EQ(log_, (std::vector<std::string>{"nestable", "nested done",
                                            "non-nestable"}));
}

// Logs one entry before and one after each task, so nested tasks show up as nested pairs. The log
// is borrowed and must outlive the observer.
class RecordingTaskObserver : public TaskObserver {
 public:
  explicit RecordingTaskObserver(std::vector<std::string>* log) : log_(log) {}

  void WillProcessTask(const PendingTask& task, bool) override {
    // "set" shows that the closure is still in the task when the observer is told of it.
    log_->push_back(std::string("will:") + (task.task ? "set" : "null"));
  }
  void DidProcessTask(const PendingTask&) override { log_->push_back("did"); }

 private:
  std::vector<std::string>* log_;
};

TEST_F(RunLoopTest, TaskObserversWrapEveryTaskIncludingNestedOnes) {
  RecordingTaskObserver observer(&log_);
  CurrentThread::Get()->AddTaskObserver(&observer);
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test) {
                                      test->log_.push_back("outer");
                                      test->runner()->PostTask(
                                          FROM_HERE, test->Append("inner"));
                                      // "last" was queued before "inner" and so runs first in
                                      // here. Both pairs close inside the outer task's own pair,
                                      // whose "did" is the final entry.
                                      RunLoop().RunUntilIdle();
                                    },
                                    Unretained(this)));
  runner()->PostTask(FROM_HERE, Append("last"));
  RunLoop().RunUntilIdle();
  // The thread holds a raw pointer to the observer, which is a local, so it is unregistered before
  // it goes away.
  CurrentThread::Get()->RemoveTaskObserver(&observer);
  // The nested loop runs what was queued before it and what it posts.
  EXPECT_EQ(log_, (std::vector<std::string>{"will:set", "outer", "will:set",
                                            "last", "did", "will:set", "inner",
                                            "did", "did"}));
}

// Sets a flag when destroyed, to show a task was dropped.
class DestroyFlag {
 public:
  explicit DestroyFlag(bool* destroyed) : destroyed_(destroyed) {}
  ~DestroyFlag() { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(SingleThreadTaskExecutorTest, DestructionDropsQueuedTasksAndLaterPosts) {
  bool ran = false;
  bool queued_destroyed = false;
  bool late_destroyed = false;
  // Lives outside the inner scope so that the runner can still be called once its executor is
  // gone.
  scoped_refptr<SingleThreadTaskRunner> runner;
  {
    SingleThreadTaskExecutor executor;
    runner = executor.task_runner();
    // Owned() ties the flag object to the bound closure, so the flag is set when the closure is
    // destroyed, whether or not it ran. The separate "ran" tells those two cases apart.
    runner->PostTask(
        FROM_HERE, BindOnce([](bool* ran, DestroyFlag*) { *ran = true; }, &ran,
                            Owned(new DestroyFlag(&queued_destroyed))));
  }
  EXPECT_TRUE(queued_destroyed);
  EXPECT_FALSE(SingleThreadTaskRunner::HasCurrentDefault());
  // A refused post returns false and destroys its closure instead of keeping it.
  EXPECT_FALSE(runner->PostTask(
      FROM_HERE, BindOnce([](bool* ran, DestroyFlag*) { *ran = true; }, &ran,
                          Owned(new DestroyFlag(&late_destroyed)))));
  EXPECT_TRUE(late_destroyed);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace base
