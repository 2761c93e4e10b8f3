/*
 * Runs LibuvTaskRunner on a real libuv loop and reads the order of execution from a log that the
 * posted closures append to. The tests post first and then call uv_run, which returns by itself
 * once no active handle is left, so no quit call is needed. The runner has to be shut down before
 * the loop is closed.
 */
#include "src/app/libuv_task_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/task/thread_pool_instance.h"

namespace vireo {
namespace {

class LibuvTaskRunnerTest : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(uv_loop_init(&loop_), 0);
    runner_ = base::MakeRefCounted<LibuvTaskRunner>(&loop_);
  }

  void TearDown() override {
    // The order matters: Shutdown gives up the runner's timers, but libuv completes a close only
    // while the loop runs, and uv_loop_close reports busy while handles remain. One test has
    // already called Shutdown by then, so a second call must do no harm.
    runner_->Shutdown();
    runner_ = nullptr;
    uv_run(&loop_, UV_RUN_DEFAULT);
    EXPECT_EQ(uv_loop_close(&loop_), 0);
  }

  // The closure keeps a plain pointer to log_, so it must not run after the fixture is gone.
  base::OnceClosure Append(std::string entry) {
    return base::BindOnce(
        [](std::vector<std::string>* log, std::string entry) {
          log->push_back(std::move(entry));
        },
        &log_, std::move(entry));
  }

  uv_loop_t loop_;
  scoped_refptr<LibuvTaskRunner> runner_;
  std::vector<std::string> log_;
};

TEST_F(LibuvTaskRunnerTest, TasksRunInTimerOrderOnTheLoop) {
  // Posted first but due last, so the log shows that the due time decides; the two undelayed tasks
  // keep their posting order.
  runner_->PostDelayedTask(FROM_HERE, Append("late"), base::Milliseconds(20));
  runner_->PostTask(FROM_HERE, Append("first"));
  runner_->PostTask(FROM_HERE, Append("second"));
  EXPECT_TRUE(log_.empty());
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(LibuvTaskRunnerTest, ZeroDelayTaskPostedByATaskRunsOnALaterTurn) {
  runner_->PostTask(FROM_HERE, base::BindOnce(
                                   [](LibuvTaskRunnerTest* test) {
                                     // Posted before "outer" is logged, so a runner that ran tasks
                                     // on the spot would put "nested" first. Behind "sibling" it
                                     // also shows that a task due at once waits for the next turn.
                                     test->runner_->PostTask(
                                         FROM_HERE, test->Append("nested"));
                                     test->log_.push_back("outer");
                                   },
                                   this));
  runner_->PostTask(FROM_HERE, Append("sibling"));
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, (std::vector<std::string>{"outer", "sibling", "nested"}));
}

TEST_F(LibuvTaskRunnerTest, TaskFromAnotherThreadRunsOnTheLoopThread) {
  std::thread::id loop_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  // A timer keeps the loop alive until the cross-thread task has run.
  uv_timer_t keep_alive;
  uv_timer_init(&loop_, &keep_alive);
  keep_alive.data = &ran_on;
  // Also sets a limit: if the task never arrives, the loop ends after ten seconds and the thread
  // check fails instead of hanging.
  uv_timer_start(
      &keep_alive, [](uv_timer_t*) {}, 10000, 0);
  std::thread poster([&] {
    EXPECT_FALSE(runner_->RunsTasksInCurrentSequence());
    EXPECT_TRUE(runner_->PostTask(
        FROM_HERE, base::BindOnce(
                       [](std::thread::id* ran_on, uv_timer_t* keep_alive) {
                         *ran_on = std::this_thread::get_id();
                         // uv_close may be called only on the loop's thread, which is where this
                         // task runs. It removes the last active handle, so uv_run returns.
                         uv_close(reinterpret_cast<uv_handle_t*>(keep_alive),
                                  nullptr);
                       },
                       &ran_on, &keep_alive)));
  });
  uv_run(&loop_, UV_RUN_DEFAULT);
  poster.join();
  EXPECT_EQ(ran_on, loop_thread);
}

TEST_F(LibuvTaskRunnerTest, ShutdownDestroysPendingTasksUnrun) {
  bool ran = false;
  bool destroyed = false;
  // The bound ScopedClosureRunner fires when the task object is destroyed, which makes the release
  // visible even though the body never runs.
  runner_->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(
          [](bool* ran, base::ScopedClosureRunner) { *ran = true; }, &ran,
          base::ScopedClosureRunner(base::BindOnce(
              [](bool* destroyed) { *destroyed = true; }, &destroyed))),
      base::Seconds(60));
  runner_->Shutdown();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(runner_->PostTask(FROM_HERE, Append("refused")));
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_TRUE(log_.empty());
}

// Fractions are cut off, not rounded: 1999 microseconds become 1. Negative delays become 0, and
// the largest delay becomes UINT64_MAX instead of overflowing.
TEST(LibuvTaskRunnerDelayTest, DelaysBecomeMilliseconds) {
  struct Case {
    base::TimeDelta delay;
    uint64_t milliseconds;
  } cases[] = {
      {base::TimeDelta(), 0},        {base::Microseconds(999), 0},
      {base::Microseconds(1999), 1}, {base::Milliseconds(50), 50},
      {base::Milliseconds(-5), 0},   {base::TimeDelta::Max(), UINT64_MAX},
      {base::TimeDelta::Min(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay.InMicroseconds());
    EXPECT_EQ(LibuvTaskRunner::DelayToMilliseconds(c.delay), c.milliseconds);
  }
}

}  // namespace
}  // namespace vireo
