/*
 * Drives real worker threads from the test's thread, which acts as their owner. The fixture
 * installs a script platform and a client for the whole process; a worker is then built from
 * parameters, started, and watched through client hooks, messages to its delegate, or tasks posted
 * to its global scope. Results written on the worker's thread are read after a lock, an event, a
 * run loop or the thread's end has ordered the two sides. Terminate waits for the thread, so
 * teardown hooks can be checked right after it.
 */
#include "platform/blink/renderer/worker_thread.h"

#include <gtest/gtest.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/mojo/core/pipe_core.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// Journals the worker hooks, which come on the workers' threads.
class RecordingClient : public WorkerClient {
 public:
  // Returns a copy made under the lock, so the caller can compare it while a worker is still
  // adding lines.
  std::vector<std::string> Journal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
  }

  void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override {
    Add("ready " + KindName(context));
  }
  void WillDestroyWorkerContext(v8::Local<v8::Context> context) override {
    Add("destroy " + KindName(context));
  }
  void DidInitializeServiceWorkerContextOnWorkerThread(
      ServiceWorkerContextProxy* proxy,
      const GURL& scope,
      const GURL& /*script_url*/) override {
    // Records whether a proxy was passed, and not its address, so that the expected text is the
    // same on each run.
    Add(std::string("sw-initialized ") + (proxy ? "proxy " : "none ") +
        scope.spec());
  }
  void WillEvaluateServiceWorkerOnWorkerThread(
      ServiceWorkerContextProxy* /*proxy*/,
      v8::Local<v8::Context> /*context*/,
      int64_t version_id,
      const GURL& /*scope*/,
      const GURL& script_url) override {
    Add("sw-evaluate " + std::to_string(version_id) + " " + script_url.spec());
  }
  void WillDestroyServiceWorkerContextOnWorkerThread(
      v8::Local<v8::Context> /*context*/,
      int64_t version_id,
      const GURL& /*scope*/,
      const GURL& /*script_url*/) override {
    Add("sw-destroy " + std::to_string(version_id));
  }

 private:
  static std::string KindName(v8::Local<v8::Context> context) {
    switch (ExecutionContextKindOf(context)) {
      case ExecutionContextKind::kDedicatedWorker:
        return "dedicated";
      case ExecutionContextKind::kServiceWorker:
        return "service";
      default:
        return "other";
    }
  }
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.push_back(line);
  }

  std::mutex mutex_;
  std::vector<std::string> journal_;
};

// The owner's end: quits a run loop at each message from the worker.
class MessageCounter : public WorkerThreadDelegate {
 public:
  void DidReceiveMessageFromWorker(std::vector<uint8_t> /*bytes*/) override {
    ++messages;
    // Null outside WaitForMessage, where a message is counted and wakes nobody.
    if (quit) {
      quit.Run();
    }
  }
  // Waits for a message delivered after the call starts; the count is not consulted. False means
  // the run loop timed out.
  bool WaitForMessage() {
    base::RunLoop run_loop;
    quit = run_loop.QuitClosure();
    const bool arrived = base::test::RunLoopWithTimeout(run_loop);
    // The closure belongs to the local run loop, which is about to go away.
    quit.Reset();
    return arrived;
  }

  int messages = 0;
  base::RepeatingClosure quit;
};

class WorkerThreadTest : public testing::Test {
 protected:
  WorkerThreadTest() {
    SetWorkerScriptPlatform(env_.platform());
    SetWorkerClient(&client_);
  }
  // The body runs before the members are destroyed, so the global pointers are gone while the
  // client and the platform they name still exist.
  ~WorkerThreadTest() override {
    SetWorkerClient(nullptr);
    SetWorkerScriptPlatform(nullptr);
  }

  static WorkerThread::Params Params(ExecutionContextKind kind,
                                     const std::string& source) {
    WorkerThread::Params params;
    params.kind = kind;
    params.script_url = GURL("https://app.test/worker.js");
    params.scope = GURL("https://app.test/");
    // This number and the two URLs come back in the journal lines of the service worker case.
    params.version_id = 7;
    params.source = source;
    return params;
  }

  // Runs `task` on the worker's thread and waits for it.
  static void RunOnWorker(WorkerThread& worker,
                          base::OnceCallback<void(WorkerGlobalScope*)> task) {
    // Lives on this stack frame and is passed unretained, which holds because Wait below does not
    // return before the worker has signalled.
    base::WaitableEvent done;
    worker.PostTaskToGlobalScope(base::BindOnce(
        [](base::OnceCallback<void(WorkerGlobalScope*)> task,
           base::WaitableEvent* done, WorkerGlobalScope* scope) {
          // The task must finish before the signal, since it may write to locals of the waiting
          // test.
          std::move(task).Run(scope);
          done->Signal();
        },
        std::move(task), base::Unretained(&done)));
    // Blocks the owner's thread, so a task given here must not depend on that thread doing any
    // work.
    done.Wait();
  }

  vireo::test::NodeTestEnvironment env_;
  RecordingClient client_;
};

TEST_F(WorkerThreadTest, HooksComeInTheEnginesOrderForEachKind) {
  struct Case {
    ExecutionContextKind kind;
    std::vector<std::string> journal;
  } cases[] = {
      {ExecutionContextKind::kDedicatedWorker,
       {"ready dedicated", "destroy dedicated"}},
      {ExecutionContextKind::kServiceWorker,
       {"sw-initialized proxy https://app.test/", "ready service",
        "sw-evaluate 7 https://app.test/worker.js", "sw-destroy 7",
        "destroy service"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // A client for each case starts with an empty journal, so the lines can be compared exactly,
    // order included.
    RecordingClient client;
    SetWorkerClient(&client);
    MessageCounter owner;
    WorkerThread worker(Params(c.kind, "postMessage(1)"), &owner);
    worker.Start();
    // The message is sent by the script itself, so its arrival shows that evaluation has begun and
    // the hooks before it have run.
    ASSERT_TRUE(owner.WaitForMessage());
    worker.Terminate();
    EXPECT_EQ(client.Journal(), c.journal);
  }
}

TEST_F(WorkerThreadTest, TerminationEndsABusyWorkerStartedOrNot) {
  struct Case {
    // Terminating at once may catch the thread before the script runs. In the other case the
    // message sent ahead of the endless loop shows that the script is under way, so Terminate has
    // to interrupt running code.
    const char* name;
    bool wait_until_busy;
  } cases[] = {{"at once", false}, {"while busy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageCounter owner;
    WorkerThread worker(Params(ExecutionContextKind::kDedicatedWorker,
                               "postMessage(0);\nfor (;;) {}\n"),
                        &owner);
    worker.Start();
    if (c.wait_until_busy) {
      ASSERT_TRUE(owner.WaitForMessage());
    }
    // Returns only once the worker's thread has ended.
    worker.Terminate();
    EXPECT_FALSE(worker.IsRunning());
  }
}

TEST_F(WorkerThreadTest, PreloadRealmIsASecondContextOfTheServiceWorker) {
  MessageCounter owner;
  WorkerThread worker(
      Params(ExecutionContextKind::kServiceWorker, "self.mark = 1;"), &owner);
  worker.Start();
  // Written on the worker's thread without a lock; the test reads it after RunOnWorker has
  // returned and again after the thread has ended.
  int detached = 0;
  RunOnWorker(worker,
              base::BindOnce(
                  [](int* detached, WorkerGlobalScope* scope) {
                    v8::Local<v8::Context> context = scope->context();
                    std::unique_ptr<PreloadRealmGlobalScope> realm =
                        PreloadRealmGlobalScope::Create(context);
                    // A failure here returns from this lambda alone. RunOnWorker's wrapper still
                    // signals, so the test does not hang.
                    ASSERT_TRUE(realm);
                    v8::Local<v8::Context> realm_context = realm->context();
                    EXPECT_NE(realm_context->Global(), context->Global());
                    // The realm has its own global object but shares the worker's microtask queue.
                    EXPECT_EQ(realm_context->GetMicrotaskQueue(),
                              context->GetMicrotaskQueue());
                    EXPECT_EQ(ExecutionContextKindOf(realm_context),
                              ExecutionContextKind::kPreloadRealm);
                    EXPECT_EQ(PreloadRealmGlobalScope::From(realm_context),
                              realm.get());
                    // The lookup tells the two contexts apart: a realm's context does not lead to
                    // the worker's global scope.
                    EXPECT_EQ(WorkerGlobalScope::From(realm_context), nullptr);
                    // Has to be set before the realm is moved into the scope, which owns it from
                    // then on. The callback stays silent until termination, so the count goes from
                    // 0 to 1.
                    realm->set_detach_callback(base::BindOnce(
                        [](int* detached) { ++*detached; }, detached));
                    scope->AttachRealm(std::move(realm));
                  },
                  base::Unretained(&detached)));
  EXPECT_EQ(detached, 0);
  worker.Terminate();
  EXPECT_EQ(detached, 1);
}

TEST_F(WorkerThreadTest, InterfaceRequestsReachTheProviderOnTheOwnersThread) {
  WorkerThread::Params params =
      Params(ExecutionContextKind::kServiceWorker, "");
  // The provider keeps pointers to the locals below and this loop's quit closure, so all of them
  // are declared before the worker and outlive it.
  base::RunLoop run_loop;
  std::string asked;
  bool on_owner_thread = false;
  params.interface_provider = base::BindRepeating(
      [](std::string* asked, bool* on_owner_thread,
         scoped_refptr<base::SingleThreadTaskRunner> owner,
         base::RepeatingClosure quit, const std::string& name,
         mojo::ScopedMessagePipeHandle pipe) {
        *asked = name + (pipe.is_valid() ? " with a pipe" : "");
        *on_owner_thread = owner->BelongsToCurrentThread();
        quit.Run();
      },
      &asked, &on_owner_thread,
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      run_loop.QuitClosure());
  WorkerThread worker(std::move(params), nullptr);
  worker.Start();
  // Posted without waiting, because the owner's thread must go on to run its loop for the provider
  // to be called there.
  worker.PostTaskToGlobalScope(base::BindOnce([](WorkerGlobalScope* scope) {
    mojo::MessagePipe pipe;
    scope->proxy()->GetRemoteInterface("browser.Interface",
                                       std::move(pipe.handle0));
  }));
  ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
  EXPECT_EQ(asked, "browser.Interface with a pipe");
  EXPECT_TRUE(on_owner_thread);
}

TEST_F(WorkerThreadTest, NoRealmWithoutItsTemplateOrForOtherKinds) {
  // The first two rows differ in the template alone and the first and last in the kind alone, so
  // each condition is shown to be needed.
  struct Case {
    ExecutionContextKind kind;
    bool template_available;
    bool made;
  } cases[] = {
      {ExecutionContextKind::kServiceWorker, true, true},
      {ExecutionContextKind::kServiceWorker, false, false},
      {ExecutionContextKind::kDedicatedWorker, true, false},
  };
  for (const Case& c : cases) {
    // Joins both inputs in one number, since two rows share a kind.
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.template_available);
    // A process-wide switch, set before the worker starts and put back to true after the loop for
    // the tests that follow.
    PreloadRealmGlobalScope::SetGlobalTemplateAvailableForTesting(
        c.template_available);
    WorkerThread worker(Params(c.kind, ""), nullptr);
    worker.Start();
    bool made = false;
    RunOnWorker(worker, base::BindOnce(
                            [](bool* made, WorkerGlobalScope* scope) {
                              *made = PreloadRealmGlobalScope::Create(
                                          scope->context()) != nullptr;
                            },
                            base::Unretained(&made)));
    EXPECT_EQ(made, c.made);
  }
  PreloadRealmGlobalScope::SetGlobalTemplateAvailableForTesting(true);
}

}  // namespace
}  // namespace blink
