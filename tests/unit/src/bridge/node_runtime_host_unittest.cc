/*
 * Runs a Node.js runtime host on the test's own thread: its start, the watcher that turns loop
 * activity into posted turns, the pump that lasts until the main script is done, and the process
 * object of each kind. The fixture creates the host first, builds the isolate on its loop and then
 * starts Node.js; at the end it clears the environment before anything else. Script calls back
 * through a native report function, which records time, thread and loop state for the test to
 * check. Waits that could hang are covered by a watchdog that aborts the process. Two tests
 * without the fixture cover the fatal error callbacks and the NODE_OPTIONS left after a start.
 */
#include "src/bridge/node_runtime_host.h"

#include <gtest/gtest.h>
#include <node.h>
#include <stdlib.h>
#include <uv.h>
#include <v8-context.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-script.h>
#include <v8-template.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_names.h"
#include "src/bridge/script_bundles.h"
#include "src/browser/app_lifecycle.h"

namespace vireo {
namespace {

// Far above the longest wait a passing test needs, so a slow machine is not taken for a hang.
constexpr base::TimeDelta kWatchdogDeadline = base::Seconds(20);

// Fails the test process if it is still alive after the deadline: a hang
// becomes a failure with a message instead of a ctest time-out.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          if (!done_.TimedWait(kWatchdogDeadline)) {
            std::fprintf(stderr, "watchdog: %s did not finish\n", what);
            std::abort();
          }
        }) {}
  // Signalling first ends the timed wait at once. Joining first would sit out the whole deadline
  // and then abort.
  ~Watchdog() {
    done_.Signal();
    thread_.join();
  }

 private:
  // Declared before thread_, because members are initialised in this order and the thread waits on
  // the event as soon as it starts.
  base::WaitableEvent done_;
  std::thread thread_;
};

// The thread's real runner, telling a waiter each time a task is posted.
class PostWatchingTaskRunner : public base::SingleThreadTaskRunner {
 public:
  explicit PostWatchingTaskRunner(
      scoped_refptr<base::SingleThreadTaskRunner> real)
      : real_(std::move(real)) {}

  bool PostDelayedTask(const base::Location& from_here,
                       base::OnceClosure task,
                       base::TimeDelta delay) override {
    const bool posted =
        real_->PostDelayedTask(from_here, std::move(task), delay);
    // Signalled after the real post, so a waiter that wakes knows the task is already in the
    // queue.
    posted_.Signal();
    return posted;
  }
  bool RunsTasksInCurrentSequence() const override {
    return real_->RunsTasksInCurrentSequence();
  }
  base::WaitableEvent& posted() { return posted_; }

 private:
  ~PostWatchingTaskRunner() override = default;

  const scoped_refptr<base::SingleThreadTaskRunner> real_;
  base::WaitableEvent posted_;
};

// One browser-kind host with V8 and Node.js started as the browser starts
// them, on the test's thread.
class NodeRuntimeHostTest : public testing::Test {
 public:
  // The host's own boot is under test, not the application loader of the
  // real bootstrap bundle.
  ScopedScriptBundleForTesting browser_bundle_{kBrowserBundleId,
                                               "'use strict';"};

  // Each step uses the ones before it: the isolate host is built on the host's loop, the handle
  // scope needs the isolate, and the process-wide start needs both the isolate and its context.
  void SetUp() override {
    base::CommandLine::Init(0, nullptr);
    task_environment_.emplace();
    host_ = NodeRuntimeHost::Create(NodeRuntimeKind::kBrowser);
    isolate_host_ = std::make_unique<IsolateHost>(host_->loop(), false);
    handle_scope_.emplace(isolate());
    host_->StartProcessWide(isolate(), isolate_host_->context());
  }

  // A test may already have destroyed the host, hence the check. The environment goes before the
  // host whose loop it uses, and the handle scope closes before its isolate is disposed of.
  void TearDown() override {
    if (host_) {
      host_->ClearEnvironment();
    }
    environment_.reset();
    host_.reset();
    handle_scope_.reset();
    isolate_host_.reset();
    task_environment_.reset();
  }

  v8::Isolate* isolate() { return isolate_host_->isolate(); }

  // Sets up and boots the browser environment in the isolate host's
  // context, and adds `report()` for script to call back.
  void SetUpBrowserEnvironment() {
    std::vector<std::string> args = {"vireo"};
    environment_ = host_->SetUpEnvironment(
        isolate(), isolate_host_->context(), isolate_host_->node_platform(),
        isolate_host_->young_generation_limit(), args, {});
    host_->SetEnvironment(environment_);
    NodeRuntimeHost::BootEnvironment(environment_);
    v8::Local<v8::Context> context = isolate_host_->context();
    // V8 calls back a plain function, so the fixture's address travels in the External and
    // OnReport casts it back. This holds because TearDown ends the isolate before the fixture
    // itself is destroyed.
    v8::Local<v8::Function> report =
        v8::FunctionTemplate::New(isolate(), &NodeRuntimeHostTest::OnReport,
                                  v8::External::New(isolate(), this))
            ->GetFunction(context)
            .ToLocalChecked();
    ASSERT_TRUE(context->Global()
                    ->Set(context, NewString("report"), report)
                    .FromJust());
  }

  void StartPumping() {
    host_->StartLoopWatcher();
    host_->BeginLoopPumping();
  }

  v8::Local<v8::String> NewString(const char* text) {
    return v8::String::NewFromUtf8(isolate(), text).ToLocalChecked();
  }

  // Runs `source` in `context`; the completion value, or empty on a throw.
  v8::Local<v8::Value> Run(v8::Local<v8::Context> context, const char* source) {
    v8::Context::Scope scope(context);
    v8::TryCatch catcher(isolate());
    v8::Local<v8::Value> result;
    // Source that does not parse ends the process at ToLocalChecked, whereas an exception at run
    // time is recorded as a test failure and gives an empty handle.
    if (!v8::Script::Compile(context, NewString(source))
             .ToLocalChecked()
             ->Run(context)
             .ToLocal(&result)) {
      ADD_FAILURE() << "script threw: " << source;
      return {};
    }
    return result;
  }
  v8::Local<v8::Value> Run(const char* source) {
    return Run(isolate_host_->context(), source);
  }
  std::string RunToString(v8::Local<v8::Context> context, const char* source) {
    v8::Local<v8::Value> value = Run(context, source);
    if (value.IsEmpty()) {
      return std::string();
    }
    v8::String::Utf8Value text(isolate(), value);
    return *text;
  }

  // What held at the moment script called report().
  struct Report {
    base::TimeTicks time;
    bool in_loop_turn;
    bool on_main_thread;
  };

  static void OnReport(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* self = static_cast<NodeRuntimeHostTest*>(
        info.Data().As<v8::External>()->Value());
    self->reports_.push_back(
        {base::TimeTicks::Now(), self->host_->in_loop_turn(),
         std::this_thread::get_id() == self->main_thread_});
    // Tests that just read the records leave the closure unset, and running a null closure would
    // crash.
    if (self->on_report_) {
      self->on_report_.Run();
    }
  }

  // Held in optionals and pointers so that SetUp and TearDown, not the order of declaration,
  // decide when each is made and destroyed.
  std::optional<base::test::TaskEnvironment> task_environment_;
  std::unique_ptr<NodeRuntimeHost> host_;
  std::unique_ptr<IsolateHost> isolate_host_;
  std::optional<v8::HandleScope> handle_scope_;
  SharedNodeEnvironment environment_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  std::vector<Report> reports_;
  base::RepeatingClosure on_report_;
};

TEST_F(NodeRuntimeHostTest, TimerStartedByTaskFiresOnTimeInsideTurn) {
  SetUpBrowserEnvironment();
  StartPumping();
  Watchdog watchdog("the timer");
  base::RunLoop run_loop;
  // Quits the run loop from inside the script's call to report(), so the test goes on as soon as
  // the timer has fired.
  on_report_ = run_loop.QuitClosure();
  base::TimeTicks set_at;
  // The watcher waits with no time-out when the task starts the timer.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](NodeRuntimeHostTest* test, base::TimeTicks* set_at) {
                       *set_at = base::TimeTicks::Now();
                       test->Run("setTimeout(() => report(), 50)");
                     },
                     this, &set_at));
  run_loop.Run();

  ASSERT_EQ(reports_.size(), 1u);
  const base::TimeDelta waited = reports_[0].time - set_at;
  // The clock is read before the timer is set, so a wait under 50 ms would mean that it fired
  // early. The upper bound is loose, yet it catches a watcher that is not woken to take up the new
  // deadline.
  EXPECT_GE(waited, base::Milliseconds(50));
  EXPECT_LT(waited, base::Seconds(2));
  EXPECT_TRUE(reports_[0].in_loop_turn);
  EXPECT_TRUE(reports_[0].on_main_thread);
}

TEST_F(NodeRuntimeHostTest, DestroyedHostRunsNoQueuedTurn) {
  SetUpBrowserEnvironment();
  auto runner = base::MakeRefCounted<PostWatchingTaskRunner>(
      base::SingleThreadTaskRunner::GetCurrentDefault());
  {
    // The watching runner is the thread's default just within these braces, so pumping has to
    // start here to pick it up; afterwards the real runner is the default again.
    base::SingleThreadTaskRunner::CurrentDefaultHandle handle(runner);
    StartPumping();
  }
  Watchdog watchdog("the watcher's post");
  // Script outside a task wakes the watcher at once; it queues a turn.
  Run("setImmediate(() => report())");
  // Blocks the one thread that could run the posted turn, so the turn is still queued when the
  // host is destroyed below.
  runner->posted().Wait();
  host_->ClearEnvironment();
  host_.reset();
  // Gives the queued task its chance to run. If it still turned the loop, the immediate would add
  // a report.
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(reports_.empty());
}

TEST_F(NodeRuntimeHostTest, DestroyReturnsWhileWatcherWaitsWithoutTimeout) {
  SetUpBrowserEnvironment();
  StartPumping();
  // Lets turns already posted finish first, so that the watcher is back in its wait when the host
  // is destroyed.
  base::RunLoop().RunUntilIdle();
  Watchdog watchdog("the host's destruction");
  host_->ClearEnvironment();
  host_.reset();
}

TEST_F(NodeRuntimeHostTest, StartUpPumpEndsOnMainScriptDoneOrShutdown) {
  struct Case {
    const char* name;
    const char* script;
    // True where the script's call to report() begins the shutdown. The closure is bound in all
    // the cases, but just that script calls it.
    bool shutdown_by_report;
    bool done;
  };
  // An interval keeps the loop busy: only the flags end those pumps. The
  // done flag stays set, so that case comes last.
  const Case cases[] = {
      {"loop runs out of work", "setTimeout(() => {}, 20)", false, false},
      {"shutdown begins",
       "globalThis.t = setInterval(() => {}, 5);"
       "setTimeout(() => report(), 20)",
       true, false},
      {"main script reports done",
       "globalThis.t = setInterval(() => {}, 5);"
       "setTimeout(() => process.setMainLoaded(), 20)",
       false, true},
  };
  SetUpBrowserEnvironment();
  // As the browser main hands it over: the application's lifecycle says.
  host_->SetShutdownQuery([] {
    // Each lifecycle is a local of the loop below, so none exists between cases; without one, no
    // shutdown has begun.
    const AppLifecycle* lifecycle = AppLifecycle::Get();
    return lifecycle && lifecycle->shutdown_begun();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a shutdown begun in one does not end the next pump at once.
    AppLifecycle lifecycle;
    on_report_ = base::BindRepeating(
        [](AppLifecycle* lifecycle) { lifecycle->BeginShutdown(); },
        &lifecycle);
    Run(c.script);
    {
      Watchdog watchdog(c.name);
      host_->RunLoopUntilMainScriptDone();
    }
    EXPECT_EQ(host_->main_script_done(), c.done);
    EXPECT_EQ(lifecycle.shutdown_begun(), c.shutdown_by_report);
    // A pump ended by a flag leaves its interval running, which would keep the loop busy in the
    // next case. The first case sets no interval, and clearInterval ignores undefined.
    Run("clearInterval(globalThis.t)");
    // The closure holds a pointer to this pass's lifecycle, which is about to go out of scope.
    on_report_.Reset();
  }
}

TEST_F(NodeRuntimeHostTest, ProcessObjectPerKind) {
  struct Case {
    NodeRuntimeKind kind;
    const char* type;
    bool has_main_loaded;
  };
  const Case cases[] = {
      {NodeRuntimeKind::kBrowser, "browser", true},
      {NodeRuntimeKind::kRenderer, "renderer", true},
      {NodeRuntimeKind::kUtility, "utility", false},
      {NodeRuntimeKind::kWorker, "worker", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto host = NodeRuntimeHost::Create(c.kind);
    // An environment puts process on its context's global, so each kind gets a fresh context on
    // the shared isolate.
    v8::Local<v8::Context> context = node::NewContext(isolate());
    std::vector<std::string> args = {"vireo", "app"};
    SharedNodeEnvironment environment = host->SetUpEnvironment(
        isolate(), context, isolate_host_->node_platform(),
        isolate_host_->young_generation_limit(), args, {});
    ASSERT_TRUE(environment);
    // The set-up changes the caller's list in place: the bootstrap argument goes in after the
    // program name, and app moves from second to third.
    EXPECT_EQ(args,
              (std::vector<std::string>{"vireo",
                                        std::string(kBootstrapArgumentPrefix) +
                                            c.type + kBootstrapArgumentSuffix,
                                        "app"}));
    // The property is read-only, and a script outside strict mode ignores the assignment without
    // throwing, so the second expression still gives the kind.
    EXPECT_EQ(RunToString(context, "process.type = 'x'; process.type"), c.type);
    EXPECT_EQ(RunToString(context, "typeof process.setMainLoaded"),
              c.has_main_loaded ? "function" : "undefined");
    if (c.has_main_loaded) {
      Run(context, "process.setMainLoaded()");
      EXPECT_TRUE(host->main_script_done());
    }
    environment.reset();
  }
}

TEST_F(NodeRuntimeHostTest, BootAddsPathsVersionsAndEmitsLoaded) {
  std::vector<std::string> args = {"vireo"};
  environment_ = host_->SetUpEnvironment(
      isolate(), isolate_host_->context(), isolate_host_->node_platform(),
      isolate_host_->young_generation_limit(), args, {});
  // The listener has to go in between the two steps: process exists once the environment is set
  // up, and the boot emits the event.
  Run("process.on('loaded', () => { globalThis.loaded = true; })");
  NodeRuntimeHost::BootEnvironment(environment_);

  EXPECT_EQ(RunToString(isolate_host_->context(),
                        "[typeof process.resourcesPath,"
                        " process.resourcesPath.endsWith('/resources'),"
                        " typeof process.helperExecPath,"
                        " typeof process.versions.vireo,"
                        " process.versions.engine, globalThis.loaded].join()"),
            "string,true,string,string,1.0.0-platform,true");
}

TEST_F(NodeRuntimeHostTest, WebAssemblyCompilesOnlyInNodeContexts) {
  SetUpBrowserEnvironment();
  // These eight bytes are the smallest valid module, the magic number and version 1, so an error
  // can come only from a refusal to compile and not from the content.
  constexpr char kCompile[] =
      "try { new WebAssembly.Module(new Uint8Array("
      "[0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])); 'compiled' }"
      "catch (e) { e.name }";
  EXPECT_EQ(RunToString(isolate_host_->context(), kCompile), "compiled");
  // A context without Node.js, as a page's outside a renderer.
  EXPECT_EQ(RunToString(v8::Context::New(isolate()), kCompile), "CompileError");
}

TEST(NodeRuntimeHostCallbacksTest, FatalErrorsLogAndCrash) {
  // A death test runs its statement in a child process and matches the text against what the child
  // wrote to stderr, so the crash does not end the test run.
  EXPECT_DEATH(NodeRuntimeHost::OnFatalError("Heap::Setup", "no memory map"),
               "V8 fatal error at: Heap::Setup no memory map");
  EXPECT_DEATH(NodeRuntimeHost::OnOutOfMemory("Zone", true),
               "V8 out of memory Zone in the JavaScript heap");
  // A null location leaves the name out of the message, so the text goes straight on to the heap
  // part.
  EXPECT_DEATH(NodeRuntimeHost::OnOutOfMemory(nullptr, false),
               "V8 out of memory outside the JavaScript heap");
}

TEST(NodeRuntimeHostStartTest, StartLeavesOnlyAcceptedNodeOptions) {
  // The test binary is not named like the runtime: a packaged run.
  setenv("NODE_OPTIONS", "--require=x.js  --max-http-header-size=9000 ", 1);
  base::CommandLine::Init(0, nullptr);
  base::test::TaskEnvironment task_environment;
  auto host = NodeRuntimeHost::Create(NodeRuntimeKind::kBrowser);
  IsolateHost isolate_host(host->loop(), false);
  v8::HandleScope handle_scope(isolate_host.isolate());
  // Holds only if Node.js has not yet been started in this process when the test begins.
  EXPECT_FALSE(NodeRuntimeHost::IsNodeProcessWideStarted());
  host->StartProcessWide(isolate_host.isolate(), isolate_host.context());
  EXPECT_TRUE(NodeRuntimeHost::IsNodeProcessWideStarted());
  // The start rewrites the variable itself, so later readers in the process see just what was
  // kept: the refused --require=x.js is gone, and the other option is followed by one space.
  EXPECT_STREQ(getenv("NODE_OPTIONS"), "--max-http-header-size=9000 ");
}

}  // namespace
}  // namespace vireo
