/*
 * Runs a live thread pool through its posting functions and runners and checks where, in what
 * order and whether the callbacks ran. The ThreadPoolTest cases build a TaskEnvironment first,
 * post work that records into locals, wait, and then compare what was recorded on the main thread.
 * The wait is what makes plain, unlocked locals readable: a run loop quit by the last callback,
 * RunUntilIdle, or an event signalled by the last task. The ThreadPoolInstanceTest cases manage
 * the global instance by hand instead, so they have to create, shut down or join, and unset it in
 * that order.
 */
#include "platform/base/task/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/base/barrier_closure.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_traits.h"
#include "platform/base/task/thread_pool_instance.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/threading/sequence_checker.h"
#include "platform/base/win/com_apartment.h"

namespace base {
namespace {

// Turns destruction of a bound callback into something a test can see. Bound with Owned, the
// object dies together with its callback, whether the callback ran or was dropped unrun.
class DestroyFlag {
 public:
  explicit DestroyFlag(std::atomic<bool>* destroyed) : destroyed_(destroyed) {}
  ~DestroyFlag() { destroyed_->store(true); }

 private:
  // Not owned. The atomic must outlive the callback that holds this object, because the destructor
  // writes through it.
  std::atomic<bool>* destroyed_;
};

TEST(ThreadPoolTest, PostTaskAndReplyRepliesOnThePostingThread) {
  test::TaskEnvironment env;
  RunLoop loop;
  PlatformThreadId task_on = kInvalidThreadId;
  PlatformThreadId reply_on = kInvalidThreadId;
  auto record = [](PlatformThreadId* on) { *on = PlatformThread::CurrentId(); };
  // The task writes task_on on a pool thread and the main thread reads it without a lock. That
  // works because the reply starts only after the task has finished, and the loop quits only after
  // the reply.
  ThreadPool::PostTaskAndReply(
      FROM_HERE, {MayBlock(), TaskPriority::USER_VISIBLE},
      BindOnce(record, &task_on),
      BindOnce(record, &reply_on).Then(loop.QuitClosure()));
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  EXPECT_NE(task_on, kInvalidThreadId);
  EXPECT_NE(task_on, PlatformThread::CurrentId());
  EXPECT_EQ(reply_on, PlatformThread::CurrentId());
}

TEST(ThreadPoolTest, PostTaskAndReplyWithResultPassesTheResult) {
  test::TaskEnvironment env;
  std::unique_ptr<int> result;
  // The result is a move-only unique_ptr, so it can reach the reply only by being moved along,
  // never copied. The reply moves it once more into the local.
  ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, BindOnce([] { return std::make_unique<int>(42); }),
      BindOnce([](std::unique_ptr<int>* out,
                  std::unique_ptr<int> value) { *out = std::move(value); },
               &result));
  // Has to cover both halves, the pool task and the reply it sends back here, or result would
  // still be null below.
  env.RunUntilIdle();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 42);
}

// Shell work relies on its thread being in a single-threaded apartment
// before its first task, on one shared thread unless asked for its own.
TEST(ThreadPoolTest, COMSTARunnersRunInASingleThreadedApartment) {
  test::TaskEnvironment env;
  scoped_refptr<SingleThreadTaskRunner> shared =
      ThreadPool::CreateCOMSTATaskRunner({MayBlock()});
  // Different traits still give the same runner in the default shared mode, so equality here means
  // one shared thread rather than equal settings.
  EXPECT_EQ(shared, ThreadPool::CreateCOMSTATaskRunner({}));
  scoped_refptr<SingleThreadTaskRunner> dedicated =
      ThreadPool::CreateCOMSTATaskRunner(
          {}, SingleThreadTaskRunnerThreadMode::DEDICATED);
  EXPECT_NE(shared, dedicated);
  struct Seen {
    win::ComApartmentType apartment = win::ComApartmentType::kNone;
    PlatformThreadId thread = kInvalidThreadId;
  } seen[2];
  // Runs on the apartment thread. Each runner gets its own Seen, so the two threads never write to
  // the same element.
  auto record = [](Seen* seen) {
    seen->apartment = win::GetComApartmentTypeForCurrentThread();
    seen->thread = PlatformThread::CurrentId();
  };
  RunLoop loop;
  // Quits the loop on the second call only. Both runners use it as their reply, so both elements
  // of seen are filled in by the time the loop returns.
  RepeatingClosure done = BarrierClosure(2, loop.QuitClosure());
  shared->PostTaskAndReply(FROM_HERE, BindOnce(record, &seen[0]), done);
  dedicated->PostTaskAndReply(FROM_HERE, BindOnce(record, &seen[1]), done);
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  for (const Seen& s : seen) {
    EXPECT_EQ(s.apartment, win::ComApartmentType::kSingleThreaded);
    EXPECT_NE(s.thread, PlatformThread::CurrentId());
  }
  EXPECT_NE(seen[0].thread, seen[1].thread);
  // The apartments belong to the runners' threads; creating them must leave the posting thread
  // without one.
  EXPECT_EQ(win::GetComApartmentTypeForCurrentThread(),
            win::ComApartmentType::kNone);
}

TEST(ThreadPoolTest, SequencedRunnerRunsInOrderWithoutOverlap) {
  test::TaskEnvironment env;
  scoped_refptr<SequencedTaskRunner> runner =
      ThreadPool::CreateSequencedTaskRunner({TaskPriority::USER_BLOCKING});
  // Filled in by all the tasks. The atomics are there to catch an overlap if one happens, while
  // order needs no lock as long as the sequence keeps its promise.
  struct Shared {
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<int> order;  // Touched only inside the sequence.
    // Constructed on the main thread but first checked inside a task, so it binds to the runner's
    // sequence. Later tasks may land on other workers and still pass.
    SEQUENCE_CHECKER(sequence_checker);
  } shared;
  constexpr int kTasks = 200;
  for (int i = 0; i < kTasks; ++i) {
    runner->PostTask(
        FROM_HERE,
        BindOnce(
            [](Shared* shared, SequencedTaskRunner* runner, int i) {
              // fetch_add returns the count before the increment: 0 means this task is alone,
              // while 1 means another one is between here and the matching fetch_sub. The
              // decrement therefore has to stay the last step of the body.
              if (shared->running.fetch_add(1) != 0) {
                shared->overlapped = true;
              }
              DCHECK_CALLED_ON_VALID_SEQUENCE(shared->sequence_checker);
              EXPECT_TRUE(runner->RunsTasksInCurrentSequence());
              EXPECT_EQ(SequencedTaskRunner::GetCurrentDefault().get(), runner);
              shared->order.push_back(i);
              shared->running.fetch_sub(1);
            },
            &shared, Unretained(runner.get()), i));
    // Other work keeps the other workers busy meanwhile.
    ThreadPool::PostTask(FROM_HERE, BindOnce([] {}));
  }
  env.RunUntilIdle();
  EXPECT_FALSE(shared.overlapped);
  // An assertion rather than an expectation, since the loop below indexes up to kTasks - 1.
  ASSERT_EQ(shared.order.size(), static_cast<size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_EQ(shared.order[i], i);
  }
  EXPECT_FALSE(runner->RunsTasksInCurrentSequence());
}

TEST(ThreadPoolTest, ParallelTasksRunConcurrently) {
  test::TaskEnvironment env;
  // Each task waits for the other: both must be running at once.
  WaitableEvent first_running;
  WaitableEvent second_running;
  std::atomic<bool> both{true};
  // Signals its own event before waiting for the other one; the reverse order would leave both
  // tasks waiting. If the pool ran them one after the other, the first would wait out the timeout,
  // clear both and return, so the test fails instead of hanging.
  auto meet = [](WaitableEvent* mine, WaitableEvent* other,
                 std::atomic<bool>* both) {
    mine->Signal();
    if (!other->TimedWait(TestTimeouts::action_timeout())) {
      *both = false;
    }
  };
  ThreadPool::PostTask(FROM_HERE, BindOnce(meet, Unretained(&first_running),
                                           Unretained(&second_running), &both));
  ThreadPool::PostTask(FROM_HERE, BindOnce(meet, Unretained(&second_running),
                                           Unretained(&first_running), &both));
  env.RunUntilIdle();
  EXPECT_TRUE(both);
}

TEST(ThreadPoolTest, DelayedTasksRunInTimeOrder) {
  test::TaskEnvironment env;
  // One sequence for all four tasks, so append needs no lock. They are posted as 2, 1, 0, 3 with
  // delays of 200, 5, 0 and 210 ms, and only sorting by due time gives 0, 1, 2, 3.
  scoped_refptr<SequencedTaskRunner> runner =
      ThreadPool::CreateSequencedTaskRunner({});
  RunLoop loop;
  std::vector<int> order;
  auto append = [](std::vector<int>* order, int i) { order->push_back(i); };
  // Gaps far wider than a busy machine's pause between two posts.
  runner->PostDelayedTask(FROM_HERE, BindOnce(append, &order, 2),
                          Milliseconds(200));
  runner->PostDelayedTask(FROM_HERE, BindOnce(append, &order, 1),
                          Milliseconds(5));
  runner->PostTask(FROM_HERE, BindOnce(append, &order, 0));
  // Due last, so its follow-up ends the wait after the other three appends. The follow-up runs on
  // the pool and hands the quit closure to the main thread, where the loop runs.
  runner->PostDelayedTask(
      FROM_HERE,
      BindOnce(append, &order, 3)
          .Then(BindOnce(
              [](scoped_refptr<SingleThreadTaskRunner> main,
                 RepeatingClosure quit) { main->PostTask(FROM_HERE, quit); },
              env.GetMainThreadTaskRunner(), loop.QuitClosure())),
      Milliseconds(210));
  ASSERT_TRUE(test::RunLoopWithTimeout(loop));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ThreadPoolTest, DeleteSoonDeletesInTheSequence) {
  test::TaskEnvironment env;
  scoped_refptr<SequencedTaskRunner> runner =
      ThreadPool::CreateSequencedTaskRunner({});
  struct Tracked {
    explicit Tracked(scoped_refptr<SequencedTaskRunner> runner,
                     std::atomic<bool>* in_sequence)
        : runner(std::move(runner)), in_sequence(in_sequence) {}
    // Asks the runner from inside the destructor. The flag starts out false, so a deletion outside
    // the sequence and no deletion at all both fail the test.
    ~Tracked() { *in_sequence = runner->RunsTasksInCurrentSequence(); }
    scoped_refptr<SequencedTaskRunner> runner;
    std::atomic<bool>* in_sequence;
  };
  std::atomic<bool> in_sequence{false};
  EXPECT_TRUE(runner->DeleteSoon(
      FROM_HERE, std::make_unique<Tracked>(runner, &in_sequence)));
  env.RunUntilIdle();
  EXPECT_TRUE(in_sequence);
}

TEST(ThreadPoolTest, SingleThreadRunnerKeepsOneThread) {
  test::TaskEnvironment env;
  scoped_refptr<SingleThreadTaskRunner> runner =
      ThreadPool::CreateSingleThreadTaskRunner({MayBlock()});
  std::vector<PlatformThreadId> ids(3, kInvalidThreadId);
  // The vector keeps its size from here on, so the element addresses handed to the tasks stay
  // valid. Each task writes its own element.
  for (auto& id : ids) {
    runner->PostTask(FROM_HERE,
                     BindOnce(
                         [](scoped_refptr<SingleThreadTaskRunner> runner,
                            PlatformThreadId* id) {
                           EXPECT_TRUE(runner->BelongsToCurrentThread());
                           *id = PlatformThread::CurrentId();
                         },
                         runner, &id));
  }
  // Posted last to the same thread, so once it is signalled the three tasks before it have
  // finished and ids can be read here.
  WaitableEvent done;
  runner->PostTask(FROM_HERE,
                   BindOnce(&WaitableEvent::Signal, Unretained(&done)));
  ASSERT_TRUE(done.TimedWait(TestTimeouts::action_timeout()));
  EXPECT_NE(ids[0], kInvalidThreadId);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[1], ids[2]);
}

TEST(ThreadPoolInstanceTest, ShutdownRunsBlockingTasksAndDropsTheRest) {
  SingleThreadTaskExecutor executor;
  // Created but not started: posts are accepted and queued, which lets the test set up the queue
  // before a worker exists.
  ThreadPoolInstance::Create("ShutdownTest");
  // No workers yet, so everything is still queued when shutdown starts.
  std::atomic<bool> blocking_ran{false};
  std::atomic<bool> skipped_ran{false};
  std::atomic<bool> skipped_destroyed{false};
  std::atomic<bool> delayed_destroyed{false};
  ThreadPool::PostTask(
      FROM_HERE, {TaskShutdownBehavior::BLOCK_SHUTDOWN},
      BindOnce([](std::atomic<bool>* ran) { *ran = true; }, &blocking_ran));
  ThreadPool::PostTask(
      FROM_HERE, {TaskShutdownBehavior::SKIP_ON_SHUTDOWN},
      BindOnce([](std::atomic<bool>* ran, DestroyFlag*) { *ran = true; },
               &skipped_ran, Owned(new DestroyFlag(&skipped_destroyed))));
  // Blocks shutdown by its traits, yet is not due for 100 seconds. Shutdown must destroy it rather
  // than wait for it.
  ThreadPool::PostDelayedTask(
      FROM_HERE, {TaskShutdownBehavior::BLOCK_SHUTDOWN},
      BindOnce([](DestroyFlag*) {}, Owned(new DestroyFlag(&delayed_destroyed))),
      Seconds(100));
  // Between Start and Shutdown a worker may already take the skippable task. The checks below
  // allow for that: they don't demand that it never ran, only that the blocking task ran and that
  // the skippable callback is gone either way.
  ThreadPoolInstance::Get()->Start(ThreadPoolInstance::InitParams(1));
  ThreadPoolInstance::Get()->Shutdown();
  EXPECT_TRUE(blocking_ran || !skipped_ran);  // Nothing skipped ran first.
  EXPECT_TRUE(blocking_ran);
  EXPECT_FALSE(skipped_ran && !skipped_destroyed);
  EXPECT_TRUE(skipped_destroyed);
  EXPECT_TRUE(delayed_destroyed);
  std::atomic<bool> late_destroyed{false};
  // After shutdown a post reports false and destroys its callback before returning, so the flag
  // can be checked at once without waiting.
  EXPECT_FALSE(ThreadPool::PostTask(
      FROM_HERE,
      BindOnce([](DestroyFlag*) {}, Owned(new DestroyFlag(&late_destroyed)))));
  EXPECT_TRUE(late_destroyed);
  ThreadPoolInstance::Get()->JoinForTesting();
  // Clears the global pointer, which would otherwise still name the joined pool when a later test
  // creates its own.
  ThreadPoolInstance::Set(nullptr);
  EXPECT_EQ(ThreadPoolInstance::Get(), nullptr);
}

TEST(ThreadPoolInstanceTest, PostsAfterJoinFail) {
  SingleThreadTaskExecutor executor;
  ThreadPoolInstance::CreateAndStartWithDefaultParams("JoinTest");
  scoped_refptr<SequencedTaskRunner> runner =
      ThreadPool::CreateSequencedTaskRunner({});
  ThreadPoolInstance::Get()->JoinForTesting();
  ThreadPoolInstance::Set(nullptr);
  std::atomic<bool> destroyed{false};
  // The runner is still referenced here though the pool is joined and unset. Posting through it
  // must fail cleanly and destroy the callback.
  EXPECT_FALSE(runner->PostTask(
      FROM_HERE,
      BindOnce([](DestroyFlag*) {}, Owned(new DestroyFlag(&destroyed)))));
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace base
