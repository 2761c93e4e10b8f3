/*
 * Starts real threads and checks that work posted to their runners executes, replies and is
 * destroyed on the right thread. Most cases follow one path: start the thread, post callbacks that
 * record into locals, then flush, stop or run a loop before reading those locals. Cases that need
 * a reply or a default runner on the main thread create a SingleThreadTaskExecutor first. Runners
 * are reference-counted and may be held past Stop, after which they refuse posts.
 */
#include "platform/base/threading/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/base/threading/platform_thread.h"

namespace base {
namespace {

// Shows that, and where, bound state was destroyed.
class DestroyFlag {
 public:
  explicit DestroyFlag(std::atomic<bool>* destroyed,
                       std::atomic<PlatformThreadId>* destroyed_on = nullptr)
      : destroyed_(destroyed), destroyed_on_(destroyed_on) {}
  // Stores the thread id before the flag, so a reader that sees destroyed_ set also finds the id
  // in place.
  ~DestroyFlag() {
    if (destroyed_on_) {
      destroyed_on_->store(PlatformThread::CurrentId());
    }
    destroyed_->store(true);
  }

 private:
  std::atomic<bool>* destroyed_;
  // Null when the test doesn't care where destruction happened. Like destroyed_, it points to a
  // local that must outlive the callback.
  std::atomic<PlatformThreadId>* destroyed_on_;
};

TEST(ThreadTest, RunsTasksOnItsOwnThreadInOrder) {
  Thread thread("Worker");
  ASSERT_TRUE(thread.StartAndWaitForTesting());
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.task_runner()->BelongsToCurrentThread());
  std::vector<int> order;
  PlatformThreadId ran_on = kInvalidThreadId;
  bool belongs = false;
  for (int i = 0; i < 3; ++i) {
    thread.task_runner()->PostTask(
        FROM_HERE,
        BindOnce([](std::vector<int>* order, int i) { order->push_back(i); },
                 &order, i));
  }
  // Posted after the three appends. Inside it the thread must see its own runner as the current
  // default, so code running there can post back to its own thread.
  thread.task_runner()->PostTask(
      FROM_HERE, BindOnce(
                     [](Thread* thread, PlatformThreadId* id, bool* belongs) {
                       *id = PlatformThread::CurrentId();
                       *belongs =
                           thread->task_runner()->BelongsToCurrentThread() &&
                           SingleThreadTaskRunner::GetCurrentDefault() ==
                               thread->task_runner();
                       EXPECT_STREQ(PlatformThread::GetName(), "Worker");
                     },
                     Unretained(&thread), &ran_on, &belongs));
  // Waits for the tasks posted so far. Without it the reads of order, ran_on and belongs would
  // race with the thread.
  thread.FlushForTesting();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ran_on, thread.GetThreadId());
  EXPECT_NE(ran_on, PlatformThread::CurrentId());
  EXPECT_TRUE(belongs);
}

TEST(ThreadTest, StopDropsQueuedTasksOnTheThreadAndRejectsLaterPosts) {
  Thread thread("Stopping");
  ASSERT_TRUE(thread.StartAndWaitForTesting());
  // Keeps a reference of its own, because the test posts through this runner again after the
  // thread has stopped.
  scoped_refptr<SingleThreadTaskRunner> runner = thread.task_runner();
  std::atomic<bool> ran{false};
  std::atomic<bool> queued_destroyed{false};
  std::atomic<PlatformThreadId> destroyed_on{kInvalidThreadId};
  // Still queued when `Stop` comes: dropped, and destroyed on the thread.
  runner->PostDelayedTask(
      FROM_HERE,
      BindOnce([](std::atomic<bool>* ran, DestroyFlag*) { ran->store(true); },
               &ran, Owned(new DestroyFlag(&queued_destroyed, &destroyed_on))),
      Seconds(100));
  // Saved before Stop, so the comparison below doesn't depend on what GetThreadId gives for a
  // stopped thread.
  PlatformThreadId thread_id = thread.GetThreadId();
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(queued_destroyed);
  // Bound state may be tied to its thread, so Stop must clear the queue there and not on the
  // caller's thread.
  EXPECT_EQ(destroyed_on, thread_id);

  std::atomic<bool> late_destroyed{false};
  // A refused post destroys its callback before returning; nothing is left queued for a thread
  // that will not come back.
  EXPECT_FALSE(runner->PostTask(
      FROM_HERE,
      BindOnce([](DestroyFlag*) {}, Owned(new DestroyFlag(&late_destroyed)))));
  EXPECT_TRUE(late_destroyed);
}

TEST(ThreadTest, DeleteSoonDeletesOnTheTargetThread) {
  Thread thread("Deleter");
  ASSERT_TRUE(thread.StartAndWaitForTesting());
  struct Tracked {
    // Records the deleting thread. The pointer leads to a local of the test, which is read only
    // after the flush.
    ~Tracked() { *deleted_on = PlatformThread::CurrentId(); }
    PlatformThreadId* deleted_on;
  };
  PlatformThreadId deleted_on = kInvalidThreadId;
  EXPECT_TRUE(thread.task_runner()->DeleteSoon(
      FROM_HERE, std::unique_ptr<Tracked>(new Tracked{&deleted_on})));
  thread.FlushForTesting();
  EXPECT_EQ(deleted_on, thread.GetThreadId());
}

TEST(ThreadTest, CurrentDefaultHandleInstallsAndRestores) {
  // Gives the main thread a default runner of its own, the one that must be back once the handle
  // goes out of scope.
  SingleThreadTaskExecutor executor;
  Thread thread("Other");
  ASSERT_TRUE(thread.Start());
  {
    // Replaces both defaults, the single-thread one and the sequenced one, for the length of this
    // block. Its destructor puts the earlier ones back.
    SingleThreadTaskRunner::CurrentDefaultHandle handle(thread.task_runner());
    EXPECT_EQ(SingleThreadTaskRunner::GetCurrentDefault(),
              thread.task_runner());
    EXPECT_EQ(SequencedTaskRunner::GetCurrentDefault().get(),
              thread.task_runner().get());
  }
  EXPECT_EQ(SingleThreadTaskRunner::GetCurrentDefault(),
            executor.task_runner());
  EXPECT_EQ(SequencedTaskRunner::GetCurrentDefault().get(),
            executor.task_runner().get());
}

TEST(ThreadTest, PostTaskAndReplyRepliesOnThePostingThread) {
  SingleThreadTaskExecutor executor;
  Thread thread("Replier");
  ASSERT_TRUE(thread.Start());
  RunLoop loop;
  PlatformThreadId task_on = kInvalidThreadId;
  PlatformThreadId reply_on = kInvalidThreadId;
  int result = 0;
  auto record = [](PlatformThreadId* on) { *on = PlatformThread::CurrentId(); };
  thread.task_runner()->PostTaskAndReply(
      FROM_HERE, BindOnce(record, &task_on),
      BindOnce(record, &reply_on).Then(loop.QuitClosure()));
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  EXPECT_EQ(task_on, thread.GetThreadId());
  EXPECT_EQ(reply_on, PlatformThread::CurrentId());

  // A second loop, since the first one has already quit.
  RunLoop result_loop;
  thread.task_runner()->PostTaskAndReplyWithResult(
      FROM_HERE, BindOnce([] { return 6 * 7; }),
      BindOnce([](int* out, int value) { *out = value; }, &result)
          .Then(result_loop.QuitClosure()));
  ASSERT_TRUE(test::RunLoopWithTimeout(result_loop));
  EXPECT_EQ(result, 42);
}

TEST(ThreadTest, ReplyOfADroppedTaskIsDestroyedWithoutRunning) {
  SingleThreadTaskExecutor executor;
  Thread thread("Gone");
  ASSERT_TRUE(thread.Start());
  scoped_refptr<SingleThreadTaskRunner> runner = thread.task_runner();
  // Stopped before the post, so the task can never run and its reply has no result to follow.
  thread.Stop();
  std::atomic<bool> reply_destroyed{false};
  bool reply_ran = false;
  EXPECT_FALSE(runner->PostTaskAndReply(
      FROM_HERE, BindOnce([] {}),
      BindOnce([](bool* ran, DestroyFlag*) { *ran = true; }, &reply_ran,
               Owned(new DestroyFlag(&reply_destroyed)))));
  // Runs whatever was posted back to this thread, so a reply queued by mistake would show up in
  // reply_ran.
  RunLoop().RunUntilIdle();
  EXPECT_TRUE(reply_destroyed);
  EXPECT_FALSE(reply_ran);
}

}  // namespace
}  // namespace base
