#ifndef SRC_BRIDGE_NODE_RUNTIME_HOST_H_
#define SRC_BRIDGE_NODE_RUNTIME_HOST_H_

#include <node.h>
#include <uv.h>
#include <v8-callbacks.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "src/bridge/node_runtime_host_kind.h"

namespace base {
class SingleThreadTaskRunner;
}

namespace vireo {

// Shared owner of one Node environment made by
// `NodeRuntimeHost::SetUpEnvironment`. The last owner frees the environment
// and then its isolate data; it must go before its isolate is disposed.
using SharedNodeEnvironment = std::shared_ptr<node::Environment>;

// The isolate and the context of an environment made by `SetUpEnvironment`.
v8::Isolate* GetEnvironmentIsolate(const SharedNodeEnvironment& environment);
// Needs a handle scope.
v8::Local<v8::Context> GetEnvironmentContext(
    const SharedNodeEnvironment& environment);

// Embeds Node.js in one thread: the browser's UI thread, a renderer's main
// thread, a worker thread or the utility process's main thread. Starts
// Node.js once per process, sets up and boots an environment, and runs the
// libuv loop from the thread's task queue: the host's loop watcher thread
// waits until the loop has work and then posts one loop turn to the main
// thread, which runs the loop without blocking.
//
// Owned by the creator of its kind (the browser main parts for the browser).
// Lives on its main thread; only the loop watcher runs elsewhere.
class NodeRuntimeHost {
 public:
  static std::unique_ptr<NodeRuntimeHost> Create(NodeRuntimeKind kind);
  NodeRuntimeHost(const NodeRuntimeHost&) = delete;
  NodeRuntimeHost& operator=(const NodeRuntimeHost&) = delete;
  // Stops and joins the loop watcher; for a worker also closes the host's
  // own loop and its handles. Turns that are still queued do nothing.
  ~NodeRuntimeHost();

  NodeRuntimeKind kind() const { return kind_; }
  uv_loop_t* loop() const { return loop_; }

  // Process-wide start, before any environment: registers the native
  // modules, filters the Node variables of the environment, and initialises
  // Node.js with the arguments of `BuildNodeArguments`. Ends the process
  // with Node's exit code when Node asks for an early return. Only the first
  // call in a process does anything; `isolate` is the host's thread's
  // isolate, entered.
  void StartProcessWide(v8::Isolate* isolate, v8::Local<v8::Context> context);
  static bool IsNodeProcessWideStarted();
  // Links the runtime's native modules for this process's type into
  // Node's module list. The host knows no module: the process main that
  // starts it hands over the function before the process-wide start.
  using ModuleRegistration = void (*)();
  static void SetModuleRegistration(ModuleRegistration registration);
  // Runs the handed-over registration now, for a process that loads native
  // modules without Node.js (a sandboxed renderer). Repeating it is
  // harmless.
  static void RegisterNativeModules();

  // Creates the Node environment of `context` and adds the runtime's
  // properties to its process object. `args` gets the bootstrap argument
  // inserted at index 1. `main_script_done` becomes the process function
  // the main script calls when it has run (browser and renderer only); when
  // null the function marks this host's main script done. A failure to
  // create the environment is reported and stops the process.
  SharedNodeEnvironment SetUpEnvironment(
      v8::Isolate* isolate,
      v8::Local<v8::Context> context,
      node::MultiIsolatePlatform* platform,
      size_t young_generation_limit,
      std::vector<std::string>& args,
      const std::vector<std::string>& exec_args,
      base::RepeatingClosure main_script_done = {});
  // `SetUpEnvironment` with the process's own arguments and no exec
  // arguments.
  SharedNodeEnvironment SetUpEnvironmentFromArgv(
      v8::Isolate* isolate,
      v8::Local<v8::Context> context,
      node::MultiIsolatePlatform* platform,
      size_t young_generation_limit,
      base::RepeatingClosure main_script_done = {});
  // Loads `environment`, running the runtime's bootstrap bundle through
  // `OnEnvironmentBoot`, then emits the loaded event on its process object.
  static void BootEnvironment(const SharedNodeEnvironment& environment);
  // Node's start-execution callback: adds the path and version properties
  // to the process object and runs the browser's bootstrap bundle with the
  // process object and Node's native require.
  static v8::MaybeLocal<v8::Value> OnEnvironmentBoot(
      const node::StartExecutionCallbackInfo& info);

  // Adds to the process object of `environment` the resources path, the
  // helper executable path and the runtime's entries of `process.versions`,
  // all read-only, as `OnEnvironmentBoot` does. The isolate's current context
  // must be the environment's.
  static void AddRuntimeProcessProperties(v8::Isolate* isolate,
                                          node::Environment* environment);

  void SetMainScriptDone();
  bool main_script_done() const { return main_script_done_; }

  // The environment whose context loop turns run in: a view of one the
  // owner holds. The owner clears it before releasing the environment;
  // turns after that do nothing.
  void SetEnvironment(const SharedNodeEnvironment& environment);
  void ClearEnvironment();
  node::Environment* environment() const { return environment_; }

  // Starts the loop watcher; before `BeginLoopPumping`, once.
  void StartLoopWatcher();
  // Makes the current thread's task queue run the loop from now on and
  // runs the first turn at once. Called again after the loop owner was
  // cleared and a new one set, resumes the turns for the new owner.
  void BeginLoopPumping();
  // One loop turn on the main thread, without blocking.
  void RunLoopOnce();
  // Browser start-up: runs the loop on the UI thread, blocking, until the
  // main script reports itself done, shutdown begins or the loop has no
  // more work. Does nothing for other kinds.
  void RunLoopUntilMainScriptDone();
  // Asked by `RunLoopUntilMainScriptDone` between turns: true once the
  // application's shutdown has begun. The browser main hands it over; none
  // means shutdown never stops the loop.
  using ShutdownQuery = bool (*)();
  void SetShutdownQuery(ShutdownQuery query) { shutdown_query_ = query; }
  // True while a loop turn runs libuv's callbacks.
  bool in_loop_turn() const { return in_loop_turn_; }

  // Isolate callbacks installed by `SetUpEnvironment`.
  [[noreturn]] static void OnFatalError(const char* location,
                                        const char* message);
  [[noreturn]] static void OnOutOfMemory(const char* location,
                                         bool is_heap_oom);
  static bool WasmCodegenPolicy(v8::Local<v8::Context> context,
                                v8::Local<v8::String> source);

  // `import()` and `import.meta` of a renderer's isolate, where Node.js's
  // contexts and the page's share it: Node.js's module loader answers
  // Node.js's contexts where the chooser says so, the engine every other.
  // The chooser gets a Node context in a frame and whether the asking
  // script is Node.js's own; the renderer client sets it before the first
  // environment boots. Each renderer environment's boot puts the two on the
  // isolate in place of Node.js's own, before the runtime's scripts run.
  using NodeImportChooser = bool (*)(v8::Local<v8::Context> context,
                                     bool node_script);
  static void SetNodeImportChooser(NodeImportChooser chooser);
  static v8::MaybeLocal<v8::Promise> OnDynamicImport(
      v8::Local<v8::Context> context,
      v8::Local<v8::Data> host_defined_options,
      v8::Local<v8::Value> resource_name,
      v8::Local<v8::String> specifier,
      v8::Local<v8::FixedArray> import_assertions);
  static void OnInitializeImportMeta(v8::Local<v8::Context> context,
                                     v8::Local<v8::Module> module,
                                     v8::Local<v8::Object> meta);
  // Gives a renderer's Node context what the two above hand Node.js's
  // scripts to, its module loader (reached through `native_require`), and
  // puts the two on the isolate.
  static void AddModuleHandOff(v8::Local<v8::Context> context,
                               v8::Local<v8::Value> native_require,
                               v8::Local<v8::Object> process);

 private:
  class LoopActivityObserver;

  explicit NodeRuntimeHost(NodeRuntimeKind kind);

  // Loop watcher thread.
  static void LoopWatcherMain(void* host);
  void WaitForLoopEvents();
  void ScheduleLoopRun();

  // Main thread: tells a waiting watcher that the loop may have new work,
  // so that it lets a turn run and then waits with a fresh time-out.
  void WakeLoopWatcher();
  // Whether the loop has work the watcher's wait would miss or be late for.
  bool LoopHasNewWork() const;
  void WakeLoopWatcherIfNeeded();
  void OnScriptActivity();
  void ObserveScriptActivity();
  void StopObservingScript();
  static void OnCallCompleted(v8::Isolate* isolate);
  static void OnMicrotasksCompleted(v8::Isolate* isolate, void* host);

  static void CloseHandle(uv_handle_t* handle, void* arg);

  THREAD_CHECKER(thread_checker_);
  const NodeRuntimeKind kind_;
  uv_loop_t own_loop_;  // Initialised for kind worker only.
  uv_loop_t* loop_;     // `own_loop_` or libuv's default loop.
  scoped_refptr<base::SingleThreadTaskRunner> main_task_runner_;
  bool loop_pumping_begun_ = false;
  // A turn found no loop owner: no turn is in flight until pumping resumes.
  bool pumping_paused_ = false;
  bool main_script_done_ = false;
  ShutdownQuery shutdown_query_ = nullptr;
  // Written on the main thread, read by the watcher after each wake-up.
  std::atomic<bool> stopping_{false};

  // Keeps the loop alive; initialised when the watcher starts. Its memory
  // lives until its close callback.
  uv_async_t* wakeup_handle_;
  bool watcher_started_ = false;
  uv_thread_t watcher_thread_;
  // Posted by the main thread after each turn: at most one turn in flight.
  uv_sem_t semaphore_;
  // The watcher's own epoll set: the loop's backend fd and `wake_fd_`.
  int epoll_fd_ = -1;
  // An eventfd the main thread writes to wake the watcher.
  int wake_fd_ = -1;
  // The loop's time-out in ms after the last turn (-1: none), computed on
  // the main thread so that the watcher never reads the loop.
  std::atomic<int> next_timeout_ms_{0};
  // Main thread: when, in loop time (ms), the watcher's wait ends.
  static constexpr int64_t kNoDeadline = -1;
  static constexpr int64_t kTurnRequested = -2;
  int64_t watcher_deadline_ = kNoDeadline;

  // Hears of the main thread's tasks once pumping has begun.
  std::unique_ptr<LoopActivityObserver> activity_observer_;
  // The isolate whose script activity wakes the watcher; alive while set.
  v8::Isolate* observed_isolate_ = nullptr;
  bool in_loop_turn_ = false;
  int task_depth_ = 0;

  node::Environment* environment_ = nullptr;  // Held by the owner.
  v8::Isolate* environment_isolate_ = nullptr;
  v8::Global<v8::Context> environment_context_;

  // Set on the main thread before the watcher starts; copied by it.
  base::WeakPtr<NodeRuntimeHost> weak_this_;
  base::WeakPtrFactory<NodeRuntimeHost> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_RUNTIME_HOST_H_
