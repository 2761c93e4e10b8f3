/*
 * Checks the object that sets up V8, its isolate and an entered context for the main script, with
 * or without a Node environment loaded in it. The first tests cover running scripts, access to the
 * main isolate, reuse of the platform and extra V8 flags. The later ones cover the microtask
 * checkpoint, which drains promise reactions and `process.nextTick` callbacks between native
 * tasks. They post one task that queues work and a second that looks whether it has run, and they
 * remove the checkpoint while the host and the task environment still exist.
 */
#include "src/bridge/isolate_host.h"

#include <gtest/gtest.h>
#include <v8-promise.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/gin/converter.h"
#include "platform/gin/teardown_state.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

using test::IsolateHostForTesting;

TEST(IsolateHostTest, RunsScriptsInItsEnteredContext) {
  IsolateHostForTesting host;
  EXPECT_EQ(host.Run("6 * 7"), "42");
  EXPECT_EQ(GetMainIsolate(), host.isolate());
  v8::HandleScope handle_scope(host.isolate());
  // The host leaves its context entered, so callers need no context scope of their own.
  EXPECT_EQ(host.isolate()->GetCurrentContext(), host.host().context());
  EXPECT_GT(host.host().young_generation_limit(), 0u);
}

// gtest runs suites whose names end in DeathTest ahead of the others, so this one is not preceded
// by the hosts of the ordinary tests.
TEST(IsolateHostDeathTest, NoMainIsolateBeforeTheHost) {
  EXPECT_DEATH(GetMainIsolate(), "no main isolate");
}

TEST(IsolateHostDeathTest, NoMainIsolateAfterTheHost) {
  { IsolateHostForTesting host; }
  EXPECT_DEATH(GetMainIsolate(), "no main isolate");
}

// V8 and its platform can be set up only once in a process, so a second host has to take over the
// first one's platform. The pointer kept from the first host is only compared.
TEST(IsolateHostTest, LaterHostReusesTheProcessWidePlatform) {
  node::MultiIsolatePlatform* first_platform = nullptr;
  {
    IsolateHostForTesting host;
    first_platform = host.host().node_platform();
    EXPECT_EQ(host.Run("'first'"), "first");
  }
  IsolateHostForTesting host;
  EXPECT_EQ(host.host().node_platform(), first_platform);
  EXPECT_EQ(host.Run("[1, 2].map(x => x * 2).join()"), "2,4");
}

TEST(IsolateHostTest, AppliesExtraV8FlagsOfTheCommandLine) {
  const char* argv[] = {"vireo", "--js-flags=--expose-gc"};
  // Has to come before the host is made, since the flag adds `gc` to contexts created after it is
  // set.
  ASSERT_TRUE(base::CommandLine::Init(2, argv));
  IsolateHostForTesting host;
  EXPECT_EQ(host.Run("typeof gc"), "function");
}

// Resolves a promise from a native task and reports whether its reaction
// had run when the next task of the thread started.
bool ReactionRanBeforeNextTask(IsolateHostForTesting& host) {
  v8::Isolate* isolate = host.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = host.host().context();
  v8::Local<v8::Promise::Resolver> resolver =
      v8::Promise::Resolver::New(context).ToLocalChecked();
  // The task gets a pointer to this handle and opens its own scope. Both tasks finish inside
  // `run_loop.Run()`, so the locals they point at are still alive.
  v8::Global<v8::Promise::Resolver> held(isolate, resolver);
  CHECK(context->Global()
            ->Set(context, gin::StringToV8(isolate, "pending"),
                  resolver->GetPromise())
            .FromJust());
  // Sets `settled` back to false, so repeated calls on one host do not see an earlier result.
  host.Run(
      "globalThis.settled = false;"
      "pending.then(() => { globalThis.settled = true; });");

  bool settled = false;
  base::RunLoop run_loop;
  auto runner = base::SingleThreadTaskRunner::GetCurrentDefault();
  runner->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](v8::Isolate* isolate, v8::Global<v8::Promise::Resolver>* held) {
            v8::HandleScope scope(isolate);
            v8::Local<v8::Context> context = isolate->GetCurrentContext();
            CHECK(held->Get(isolate)
                      ->Resolve(context, v8::True(isolate))
                      .FromJust());
          },
          isolate, &held));
  // Posted right behind the first task, so the reaction can have run by now only if something
  // drained the queue in between.
  runner->PostTask(FROM_HERE, base::BindOnce(
                                  [](IsolateHostForTesting* host, bool* settled,
                                     base::OnceClosure quit) {
                                    *settled = host->Run("settled") == "true";
                                    std::move(quit).Run();
                                  },
                                  &host, &settled, run_loop.QuitClosure()));
  run_loop.Run();
  held.Reset();
  return settled;
}

TEST(IsolateHostTest, CheckpointSettlesReactionsBeforeTheNextTask) {
  // Declared first so that it outlives the host, which needs the thread's task executor for its
  // checkpoint.
  base::test::TaskEnvironment task_environment;
  IsolateHostForTesting host;
  host.StartNodeEnvironment();
  // The baseline: without the checkpoint, resolving the promise leaves its reaction queued.
  EXPECT_FALSE(ReactionRanBeforeNextTask(host));
  host.host().InstallMicrotaskCheckpoint();
  EXPECT_TRUE(ReactionRanBeforeNextTask(host));
  // A second installation replaces the first observer.
  host.host().InstallMicrotaskCheckpoint();
  EXPECT_TRUE(ReactionRanBeforeNextTask(host));
  host.host().RemoveMicrotaskCheckpoint();
}

// `nextTick` callbacks sit in a queue of Node's own and not in V8's microtask queue, so draining
// microtasks alone would leave `ticked` false.
TEST(IsolateHostTest, CheckpointRunsNextTickCallbacks) {
  base::test::TaskEnvironment task_environment;
  IsolateHostForTesting host;
  host.StartNodeEnvironment();
  host.host().InstallMicrotaskCheckpoint();
  std::string ticked;
  base::RunLoop run_loop;
  auto runner = base::SingleThreadTaskRunner::GetCurrentDefault();
  runner->PostTask(FROM_HERE, base::BindOnce(
                                  [](IsolateHostForTesting* host) {
                                    host->Run(
                                        "globalThis.ticked = false;"
                                        "process.nextTick(() => {"
                                        "  globalThis.ticked = true; })");
                                  },
                                  &host));
  runner->PostTask(FROM_HERE,
                   base::BindOnce(
                       [](IsolateHostForTesting* host, std::string* ticked,
                          base::OnceClosure quit) {
                         *ticked = host->Run("ticked");
                         std::move(quit).Run();
                       },
                       &host, &ticked, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(ticked, "true");
  host.host().RemoveMicrotaskCheckpoint();
}

// Writes its name to a log when it is destroyed, which makes the order of exit cleanup visible.
// The log has to outlive it.
class RecordingRegistrant : public ExitCleanupRegistrant {
 public:
  RecordingRegistrant(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~RecordingRegistrant() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* const log_;
  const std::string name_;
};

TEST(IsolateHostTest, RemovingCheckpointStopsDrainingAfterExitCleanup) {
  base::test::TaskEnvironment task_environment;
  // The teardown flags belong to the process, and other tests here also remove a checkpoint.
  // Without the reset, the check for false below would depend on the test order.
  gin::ResetTeardownFlagsForTesting();
  IsolateHostForTesting host;
  host.StartNodeEnvironment();
  host.host().InstallMicrotaskCheckpoint();
  std::vector<std::string> destroyed;
  // Not deleted by the test: construction registers the object, and exit cleanup destroys it.
  new RecordingRegistrant(&destroyed, "older");
  new RecordingRegistrant(&destroyed, "newer");
  EXPECT_FALSE(gin::IsInTeardownState());

  host.host().RemoveMicrotaskCheckpoint();
  EXPECT_TRUE(gin::IsInTeardownState());
  // Newest first, so a registrant can still use what was registered before it.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"newer", "older"}));
  // Tasks still run after the removal, but the reaction stays queued, so no script starts between
  // them during teardown.
  EXPECT_FALSE(ReactionRanBeforeNextTask(host));
}

}  // namespace
}  // namespace vireo
