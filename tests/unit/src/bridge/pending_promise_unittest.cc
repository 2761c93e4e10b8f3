/*
 * Checks that a promise held in C++ settles its JavaScript side once, with the right value or
 * error, and early enough for the next task to see it. Observe() publishes the promise to script
 * and records its outcome in a global journal array, which Journal() reads back as one string. It
 * must be called while the holder still has the promise, so before any move. The tests then settle
 * from C++, on the isolate's thread or from the thread pool, and compare the journal.
 */
#include "src/bridge/pending_promise.h"

#include <gtest/gtest.h>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/test_timeouts.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class PendingPromiseTest : public testing::Test {
 protected:
  // Keeps `promise` as `globalThis.promise` and journals how it settles.
  void Observe(PendingPromise& promise) {
    // The script below finds the promise by this global name, so the property has to be set first.
    // A later call in the same test replaces both the promise and the journal, which lets a loop
    // start each case with an empty record.
    ASSERT_TRUE(env_.context()
                    ->Global()
                    ->Set(env_.context(),
                          gin::StringToV8(env_.isolate(), "promise"),
                          promise.PromiseObject())
                    .FromMaybe(false));
    env_.RunScript(
        "globalThis.journal = [];"
        "promise.then((v) => journal.push('resolved ' + v),"
        "             (e) => journal.push('rejected ' + e.constructor.name +"
        "                                 ' [' + e.message + ']'));");
  }

  // Joining the array does not run pending reactions first, so an entry shows here only if the
  // settle, or something after it, has already run them.
  std::string Journal() { return env_.RunScriptToString("journal.join()"); }

  test::NodeTestEnvironment env_;
};

TEST_F(PendingPromiseTest, SettledFromThreadPoolResolvesBeforeTheNextTask) {
  PendingPromise promise(env_.isolate());
  Observe(promise);
  base::RunLoop run_loop;
  std::string seen_by_next_task;
  scoped_refptr<base::SingleThreadTaskRunner> main =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  // The promise moves into the pool task, which hands it on by move to the settle call. The
  // environment pointer is only passed through there; script is run with it back on the main
  // thread.
  base::ThreadPool::PostTask(
      FROM_HERE, base::BindOnce(
                     [](PendingPromise promise,
                        scoped_refptr<base::SingleThreadTaskRunner> main,
                        test::NodeTestEnvironment* env, std::string* seen,
                        base::OnceClosure quit) {
                       EXPECT_FALSE(main->BelongsToCurrentThread());
                       PendingPromise::ResolveFromAnyThread(
                           std::move(promise), std::string("value"));
                       // Posted after the settle task: runs after it on the
                       // main thread.
                       main->PostTask(
                           FROM_HERE,
                           base::BindOnce(
                               [](test::NodeTestEnvironment* env,
                                  std::string* seen, base::OnceClosure quit) {
                                 *seen =
                                     env->RunScriptToString("journal.join()");
                                 std::move(quit).Run();
                               },
                               env, seen, std::move(quit)));
                     },
                     std::move(promise), main, &env_, &seen_by_next_task,
                     run_loop.QuitClosure()));
  // Without this timeout a lost settle would leave Run() waiting forever. When it fires, the test
  // fails here and again below, since the seen text is still empty.
  main->PostDelayedTask(FROM_HERE,
                        base::BindOnce(
                            [](base::OnceClosure quit) {
                              ADD_FAILURE() << "the settle never arrived";
                              std::move(quit).Run();
                            },
                            run_loop.QuitClosure()),
                        base::TestTimeouts::action_timeout());
  run_loop.Run();
  EXPECT_EQ("resolved value", seen_by_next_task);
}

TEST_F(PendingPromiseTest, RejectsWithAnErrorOfTheGivenText) {
  // The empty text must still give an Error object, journaled as "rejected Error []"; a plain
  // string reason would show "String" as its constructor name.
  for (const char* text : {"", "went wrong"}) {
    SCOPED_TRACE(text);
    PendingPromise promise(env_.isolate());
    Observe(promise);
    EXPECT_TRUE(promise.RejectWithErrorText(text).FromMaybe(false));
    EXPECT_EQ(std::string("rejected Error [") + text + "]", Journal());
  }
}

TEST_F(PendingPromiseTest, MovedTwiceSettlesOnce) {
  PendingPromise first(env_.isolate());
  Observe(first);
  PendingPromise second(std::move(first));
  PendingPromise third(env_.isolate());
  third = std::move(second);
  // Both sources must be empty, after move construction as well as move assignment, so that a
  // single holder is left to settle the promise.
  EXPECT_TRUE(first.ResolverHandle().IsEmpty());
  EXPECT_TRUE(second.ResolverHandle().IsEmpty());
  (void)third.ResolveWith(1);
  (void)third.ResolveWith(2);
  EXPECT_EQ("resolved 1", Journal());
}

TEST_F(PendingPromiseTest, SettledPromiseRunsThenAtTheNextCheckpoint) {
  ASSERT_TRUE(env_.context()
                  ->Global()
                  ->Set(env_.context(),
                        gin::StringToV8(env_.isolate(), "settled"),
                        MakeSettledPromise(env_.isolate()))
                  .FromMaybe(false));
  // The promise is already settled, yet its reaction waits in the microtask queue: the flag still
  // reads false until the explicit checkpoint.
  env_.RunScript("globalThis.ran = false; settled.then(() => ran = true);");
  EXPECT_EQ("false", env_.RunScriptToString("String(ran)"));
  env_.isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ("true", env_.RunScriptToString("String(ran)"));
}

}  // namespace
}  // namespace vireo
