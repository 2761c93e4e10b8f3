#include "src/bridge/isolate_host.h"

#include <node.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/current_thread.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/isolate_holder.h"
#include "platform/gin/teardown_state.h"
#include "platform/gin/v8_initializer.h"
#include "src/bridge/microtask_checkpoint_observer.h"
#include "src/bridge/node_helpers_names.h"
#include "src/bridge/node_tracing_agent.h"

#if __has_include("src/bridge/exit_cleanup_registrant.h")
#include "src/bridge/exit_cleanup_registrant.h"
// Without that header `RemoveMicrotaskCheckpoint` destroys no registered objects and only sets its
// flag and removes the observer.
#define VIREO_HAS_EXIT_CLEANUP_REGISTRANT 1
#endif

namespace vireo {
namespace {

// Worker threads of the Node platform per processor, clamped to 3..8.
constexpr double kPlatformThreadsPerProcessor = 0.5;
constexpr int kMinPlatformThreads = 3;
constexpr int kMaxPlatformThreads = 8;

// Set while a host's isolate exists.
std::atomic<v8::Isolate*> g_main_isolate{nullptr};

// The pieces every host of the process shares. V8 keeps the platform until
// the process ends, so neither is ever deleted.
struct ProcessWideState {
  std::unique_ptr<node::MultiIsolatePlatform> platform;
  std::unique_ptr<node::ArrayBufferAllocator> allocator;
};

// Built on the first call with both pointers null; `SpawnIsolate` fills them, so the accessors
// return null before that.
ProcessWideState& ProcessWide() {
  static base::NoDestructor<ProcessWideState> state;
  return *state;
}

int PlatformThreadCount() {
  // `hardware_concurrency` may return 0 when the count is unknown; that is taken as one processor.
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  int threads =
      static_cast<int>(std::ceil(processors * kPlatformThreadsPerProcessor));
  // 4 processors give 2 threads, raised to 3; 9 give 4.5, rounded up to 5; 32 give 16, cut to 8.
  return std::clamp(threads, kMinPlatformThreads, kMaxPlatformThreads);
}

std::string BuildV8Flags() {
  std::string flags(kIsolateHostV8Flags);
  if (base::CommandLine::InitializedForCurrentProcess()) {
    flags += base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
        gin::switches::kJavaScriptFlags);
  }
  return flags;
}

}  // namespace

// static
v8::Isolate* IsolateHost::SpawnIsolate(uv_loop_t* loop) {
  ProcessWideState& state = ProcessWide();
  // A null platform marks the first host of the process; later hosts skip this and share what it
  // made.
  if (!state.platform) {
    // Trace events recorded through the platform reach Node's agent.
    state.platform = node::MultiIsolatePlatform::Create(
        PlatformThreadCount(), EnsureNodeTracingAgent(),
        /*page_allocator=*/nullptr);
    state.allocator = node::ArrayBufferAllocator::Create();
  }
  // Reached for every host, and only after the platform exists, because V8 is handed its pointer
  // here.
  gin::V8Initializer::Initialize(gin::V8Initializer::ScriptMode::kNormal,
                                 state.platform.get(), BuildV8Flags());
  v8::Isolate* isolate = v8::Isolate::Allocate();
  // The isolate is allocated but not yet initialised. It must be registered first, since V8 asks
  // the platform for the isolate's task runner while initialising it.
  state.platform->RegisterIsolate(isolate, loop);
  g_main_isolate = isolate;
  return isolate;
}

IsolateHost::IsolateHost(uv_loop_t* loop,
                         bool wasm_streaming,
                         size_t max_young_generation_bytes)
    : wasm_streaming_(wasm_streaming) {
  CHECK(loop);
  CHECK(!g_main_isolate) << "an isolate host already exists";
  v8::Isolate* isolate = SpawnIsolate(loop);

  v8::Isolate::CreateParams params = gin::IsolateHolder::DefaultCreateParams();
  if (max_young_generation_bytes != 0 &&
      max_young_generation_bytes <
          params.constraints.max_young_generation_size_in_bytes()) {
    params.constraints.set_max_young_generation_size_in_bytes(
        max_young_generation_bytes);
  }
  young_generation_limit_ =
      params.constraints.max_young_generation_size_in_bytes();
  params.array_buffer_allocator = array_buffer_allocator();
  scoped_refptr<base::SingleThreadTaskRunner> task_runner;
  if (base::SingleThreadTaskRunner::HasCurrentDefault()) {
    task_runner = base::SingleThreadTaskRunner::GetCurrentDefault();
  }
  isolate_holder_ = std::make_unique<gin::IsolateHolder>(
      std::move(task_runner), gin::IsolateHolder::AccessMode::kSingleThread,
      gin::IsolateHolder::IsolateType::kStandalone, params, isolate,
      node_platform());
  isolate_ = isolate_holder_->isolate();
  locker_ = std::make_unique<v8::Locker>(isolate_);
  isolate_->Enter();

  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = node::NewContext(isolate_);
  CHECK(!context.IsEmpty()) << "no Node context for the isolate host";
  context->Enter();
  context_.Reset(isolate_, context);
}

IsolateHost::~IsolateHost() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Once the thread has no task executor there is no list left to take the observer from.
  if (microtask_observer_added_ && base::CurrentThread::IsSet()) {
    base::CurrentThread::Get()->RemoveTaskObserver(microtask_observer_.get());
  }
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> current = isolate_->GetCurrentContext();
    // Every context entered since construction has been left again.
    DCHECK(current == context_.Get(isolate_));
    current->Exit();
  }
  // The order matters from here: the global handle is released while its isolate still lives, the
  // isolate is exited under the lock, and the locker, which refers to the isolate, goes before the
  // holder.
  context_.Reset();
  isolate_->Exit();
  g_main_isolate = nullptr;
  locker_.reset();
  isolate_holder_.reset();
  microtask_observer_.reset();
}

node::MultiIsolatePlatform* IsolateHost::node_platform() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return ProcessWide().platform.get();
}

node::ArrayBufferAllocator* IsolateHost::array_buffer_allocator() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return ProcessWide().allocator.get();
}

v8::Local<v8::Context> IsolateHost::context() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return context_.Get(isolate_);
}

void IsolateHost::InstallMicrotaskCheckpoint() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  gin::SetCheckpointInstalledFlag();
  base::CurrentThread current = base::CurrentThread::Get();
  // The earlier observer leaves the thread's list before it is deleted.
  if (microtask_observer_added_) {
    current->RemoveTaskObserver(microtask_observer_.get());
  }
  microtask_observer_ = std::make_unique<MicrotaskCheckpointObserver>(isolate_);
  current->AddTaskObserver(microtask_observer_.get());
  microtask_observer_added_ = true;
}

void IsolateHost::RemoveMicrotaskCheckpoint() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  gin::SetExitCleanupBegunFlag();
  {
    v8::HandleScope handle_scope(isolate_);
#if defined(VIREO_HAS_EXIT_CLEANUP_REGISTRANT)
    ExitCleanupRegistrant::DestroyAll();
#endif
  }
  if (microtask_observer_added_) {
    base::CurrentThread::Get()->RemoveTaskObserver(microtask_observer_.get());
    // The observer object itself stays. Clearing the flag keeps the destructor or a later install
    // from removing it a second time.
    microtask_observer_added_ = false;
  }
}

v8::Isolate* GetMainIsolate() {
  // Read once, so the value checked is the value returned.
  v8::Isolate* isolate = g_main_isolate;
  CHECK(isolate) << "no main isolate: the isolate host does not exist";
  return isolate;
}

}  // namespace vireo
