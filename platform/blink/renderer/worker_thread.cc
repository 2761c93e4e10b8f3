/*
 * Runs a worker's script on a thread of its own and carries calls between it and its owner.
 * WorkerThread lives on the owner's thread; Start makes a WorkerGlobalScope on the new thread,
 * which builds the isolate, context and globals and runs the first script. A script's call keeps
 * its function under an id and posts plain data to an On... method, which asks the delegate; the
 * answer returns through PostTaskToGlobalScope and finds the function by id. Blocking calls
 * instead poll a shared wait and the termination flag. Terminate deletes the scope on its own
 * thread before joining it.
 */
#include "platform/blink/renderer/worker_thread.h"

#include <node.h>
#include <strings.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-platform.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>
#include <v8-typed-array.h>
#include <v8-value-serializer.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread.h"
#include "platform/base/time/time.h"
#include "platform/blink/renderer/abort_signal_statics.h"
#include "platform/blink/renderer/broadcast_channels.h"
#include "platform/blink/renderer/cache_storage.h"
#include "platform/blink/renderer/canvas_2d.h"
#include "platform/blink/renderer/devtools_agent.h"
#include "platform/blink/renderer/es_builtins.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_web_apis.h"
#include "platform/blink/renderer/page_xml_http_request.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/service_worker_global_scope.h"
#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/subtle_crypto.h"
#include "platform/blink/renderer/window_functions.h"
#include "platform/blink/renderer/worker_badge.h"
#include "platform/blink/renderer/worker_indexed_db.h"
#include "platform/blink/renderer/worker_modules.h"
#include "platform/gin/isolate_holder.h"

// A dedicated worker's global scope script (worker_global_scope.js),
// placed by the assembler.
extern "C" const char vireo_worker_scope_script_start[];
// The script's length is this address minus the start one. The zero byte comes after the end
// label, so it is not counted as part of the text.
extern "C" const char vireo_worker_scope_script_end[];
__asm__(
    ".section .rodata\n"
    ".global vireo_worker_scope_script_start\n"
    ".global vireo_worker_scope_script_end\n"
    ".balign 16\n"
    "vireo_worker_scope_script_start:\n"
    ".incbin \"" VIREO_WORKER_SCOPE_SCRIPT
    "\"\n"
    "vireo_worker_scope_script_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// How long a blocking import sleeps between looks at termination.
constexpr base::TimeDelta kImportPoll = base::Milliseconds(10);

// Plain pointers without a lock, read on the workers' threads (the platform in CreateIsolate, the
// client in Initialize and WillShutDown). They have to be set before a worker starts and stay
// valid until the last one has ended.
WorkerClient* g_worker_client = nullptr;
node::MultiIsolatePlatform* g_worker_platform = nullptr;
// Atomic, unlike the pointers above, so it may be switched on one thread while a service worker's
// thread reads it in PreloadRealmGlobalScope::Create.
std::atomic<bool> g_realm_template_available{true};

// Same for every context of the process, as for the page's frames.
constexpr char kSecurityToken[] = "vireo-worker";

// The worker's global-scope helpers, run before the worker client hears of
// the context: event listeners and the dispatcher the engine calls.
constexpr char kGlobalScopeSource[] = R"((function(post, close) {
  const listeners = new Map();
  const scope = globalThis;
  scope.self = scope;
  scope.onmessage = null;
  scope.onerror = null;
  scope.postMessage = (message, transfer) => post(message,
    transfer && !Array.isArray(transfer) && typeof transfer === 'object'
      ? transfer.transfer : transfer);
  scope.close = () => close();
  scope.addEventListener = (type, listener) => {
    if (!listeners.has(type)) listeners.set(type, []);
    listeners.get(type).push(listener);
  };
  scope.removeEventListener = (type, listener) => {
    const list = listeners.get(type) || [];
    const at = list.indexOf(listener);
    if (at >= 0) list.splice(at, 1);
  };
  return function dispatch(type, data, ports, made) {
    const event = made || { type, data, ports: ports || [], target: scope };
    const handler = scope['on' + type];
    if (typeof handler === 'function') handler.call(scope, event);
    for (const listener of [...(listeners.get(type) || [])]) {
      listener.call(scope, event);
    }
  };
}))";

// The length is passed on, so text with zero bytes inside is kept whole and needs no terminator.
// ToLocalChecked ends the process if V8 cannot make the string, so callers must not pass text
// above V8's maximum string length.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The conversion can run script, such as an object's own `toString`. When it throws, as for a
// Symbol, the result is an empty string. A missing argument is `undefined` and gives the text
// "undefined", which callers have to tell from a real name themselves.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Clears the slots first, so that a reader of one not yet filled gets null and not a stray
// pointer. The kind and the scope are written after the loop, which would wipe them otherwise.
// Both From methods rely on this pair.
void PrepareEngineSlots(v8::Local<v8::Context> context,
                        ExecutionContextKind kind,
                        void* global_scope) {
  for (int slot = 0; slot < kEngineSlotCount; ++slot) {
    context->SetAlignedPointerInEmbedderData(slot, nullptr);
  }
  SetExecutionContextKind(context, kind);
  context->SetAlignedPointerInEmbedderData(kGlobalScopeSlot, global_scope);
}

// A preload realm is left out on purpose of the cast in WorkerGlobalScope::From: its context keeps
// a PreloadRealmGlobalScope in the same slot, and reading that as a WorkerGlobalScope would be a
// wrong type.
bool IsWorkerKind(ExecutionContextKind kind) {
  return kind == ExecutionContextKind::kDedicatedWorker ||
         kind == ExecutionContextKind::kSharedWorker ||
         kind == ExecutionContextKind::kServiceWorker;
}

}  // namespace

void SetWorkerClient(WorkerClient* client) {
  g_worker_client = client;
}

WorkerClient* GetWorkerClient() {
  return g_worker_client;
}

void SetWorkerScriptPlatform(node::MultiIsolatePlatform* platform) {
  g_worker_platform = platform;
}

node::MultiIsolatePlatform* GetWorkerScriptPlatform() {
  return g_worker_platform;
}

bool SerializeScriptValue(v8::Local<v8::Context> context,
                          v8::Local<v8::Value> value,
                          std::vector<uint8_t>* bytes) {
  return SerializeValue(context, value, "", HostRecords::kStored, bytes);
}

v8::MaybeLocal<v8::Value> DeserializeScriptValue(
    v8::Local<v8::Context> context,
    const std::vector<uint8_t>& bytes) {
  return DeserializeValue(context, bytes.data(), bytes.size());
}

// ServiceWorkerContextProxy

ServiceWorkerContextProxy::ServiceWorkerContextProxy(
    InterfaceProvider provider,
    scoped_refptr<base::SingleThreadTaskRunner> provider_runner)
    : provider_(std::move(provider)),
      provider_runner_(std::move(provider_runner)) {}

// Hands the pipe to the provider on the provider's own thread. The bound callback is a copy, so
// provider_ serves later requests too. Without a provider the pipe closes when the argument is
// destroyed, and the other end sees a disconnect.
void ServiceWorkerContextProxy::GetRemoteInterface(
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!provider_) {
    return;
  }
  provider_runner_->PostTask(FROM_HERE,
                             base::BindOnce(provider_, name, std::move(pipe)));
}

// A second binder under the same name replaces the first; pipes the first one already took are not
// touched.
void ServiceWorkerContextProxy::AddInterface(const std::string& name,
                                             Binder binder) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  binders_[name] = std::move(binder);
}

void ServiceWorkerContextProxy::RemoveInterface(const std::string& name) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  binders_.erase(name);
}

// The pipe is used up either way. On false it closes as the argument is destroyed, so a caller
// cannot offer the same pipe to another binder afterwards.
bool ServiceWorkerContextProxy::TryBindInterface(
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = binders_.find(name);
  if (found == binders_.end()) {
    return false;
  }
  found->second.Run(std::move(pipe));
  return true;
}

// The isolate's foreground tasks run on the worker's thread while its
// global scope lives.
class WorkerGlobalScope::ForegroundTaskRunner : public v8::TaskRunner {
 public:
  // `alive` is shared with the PlatformDelegate that made this runner and with each task posted,
  // so a task still queued when the isolate goes can find that out without touching this object.
  ForegroundTaskRunner(scoped_refptr<base::SingleThreadTaskRunner> runner,
                       std::shared_ptr<std::atomic<bool>> alive)
      : runner_(std::move(runner)), alive_(std::move(alive)) {}

  void PostTask(std::unique_ptr<v8::Task> task) override {
    // Run is static and is bound to alive_ rather than to `this`: the queue may hold the task
    // longer than the runner lives.
    runner_->PostTask(FROM_HERE, base::BindOnce(&Run, alive_, std::move(task)));
  }
  void PostNonNestableTask(std::unique_ptr<v8::Task> task) override {
    PostTask(std::move(task));
  }
  void PostDelayedTask(std::unique_ptr<v8::Task> task,
                       double delay_in_seconds) override {
    // V8 gives seconds and the thread's runner takes whole milliseconds, with the fraction cut
    // off: 0.25 becomes 250, and 0.0015 becomes 1.
    runner_->PostDelayedTask(
        FROM_HERE, base::BindOnce(&Run, alive_, std::move(task)),
        base::Milliseconds(static_cast<int64_t>(delay_in_seconds * 1000)));
  }
  void PostIdleTask(std::unique_ptr<v8::IdleTask> /*task*/) override {
    // Idle tasks are off: none is ever posted.
  }
  bool IdleTasksEnabled() override { return false; }
  bool NonNestableTasksEnabled() const override { return true; }

 private:
  static void Run(std::shared_ptr<std::atomic<bool>> alive,
                  std::unique_ptr<v8::Task> task) {
    // After Stop the task is destroyed without running, since its isolate may be gone by then.
    // Both the flag's last write and this read happen on the worker's thread, so a task cannot see
    // it change halfway.
    if (*alive) {
      task->Run();
    }
  }

  const scoped_refptr<base::SingleThreadTaskRunner> runner_;
  const std::shared_ptr<std::atomic<bool>> alive_;
};

class WorkerGlobalScope::PlatformDelegate
    : public node::IsolatePlatformDelegate {
 public:
  // The order of the fields matters: alive_ is declared before runner_, so it is already made when
  // the runner takes its copy.
  explicit PlatformDelegate(scoped_refptr<base::SingleThreadTaskRunner> runner)
      : alive_(std::make_shared<std::atomic<bool>>(true)),
        runner_(std::make_shared<ForegroundTaskRunner>(std::move(runner),
                                                       alive_)) {}

  std::shared_ptr<v8::TaskRunner> GetForegroundTaskRunner() override {
    return runner_;
  }
  bool IdleTasksEnabled() override { return false; }

  // Called by the scope's destructor before the isolate is left and freed. It does not empty the
  // queue; it turns the tasks still in it into no-ops.
  void Stop() { *alive_ = false; }

 private:
  const std::shared_ptr<std::atomic<bool>> alive_;
  const std::shared_ptr<ForegroundTaskRunner> runner_;
};

// WorkerThread

WorkerThread::WorkerThread(Params params, WorkerThreadDelegate* delegate)
    : params_(std::move(params)), delegate_(delegate) {}

// Blocks until the worker's thread has ended, if it still runs. The tasks that hold a raw `this`
// depend on that wait: none of them can run once this destructor is past it.
WorkerThread::~WorkerThread() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Terminate();
}

void WorkerThread::Start() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // thread_ stays set after Terminate, so a WorkerThread runs one worker in its life; a Start
  // after the end does nothing.
  if (running_ || thread_) {
    return;
  }
  running_ = true;
  thread_ = std::make_unique<base::Thread>("Worker");
  CHECK(thread_->Start());
  // The raw `this` holds because Terminate, which the destructor calls, waits for this thread to
  // finish. The weak pointer is for the other direction: the scope binds it into tasks for the
  // owner's thread, where the WorkerThread may be gone when they run.
  thread_->task_runner()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](WorkerThread* self,
             scoped_refptr<base::SingleThreadTaskRunner> owner_runner,
             base::WeakPtr<WorkerThread> owner) {
            self->global_scope_ = new WorkerGlobalScope(
                self->params_, owner_runner, owner, &self->terminating_);
            self->global_scope_->CreateIsolate();
            // Published before any script runs, so that termination can
            // stop the script.
            self->isolate_ = self->global_scope_->isolate();
            // Pairs with Terminate, which sets terminating_ and then reads isolate_, while here
            // isolate_ is written and then terminating_ is read. Whatever the timing, at least one
            // side sees the other: either Terminate stops the isolate, or no script is started
            // here.
            if (!self->terminating_) {
              self->global_scope_->Initialize();
            }
          },
          base::Unretained(this),
          base::SingleThreadTaskRunner::GetCurrentDefault(),
          weak_factory_.GetWeakPtr()));
}

// Ends the worker and returns when its thread has stopped. running_ goes false first, so nothing
// new is posted to the scope from here on. A second call returns at once.
void WorkerThread::Terminate() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!running_) {
    return;
  }
  running_ = false;
  terminating_ = true;
  // Null while the thread has not yet published its isolate; the worker then finds terminating_
  // set and skips Initialize. TerminateExecution may be called from another thread, and it breaks
  // even an endless loop, without which the teardown task below would wait forever.
  if (v8::Isolate* isolate = isolate_.load()) {
    isolate->TerminateExecution();
    // A worker paused by its developer tools stops waiting for them.
    DevToolsAgent::StopPausing(isolate);
  }
  base::WaitableEvent done;
  thread_->task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](WorkerThread* self, base::WaitableEvent* done) {
                       if (WorkerGlobalScope* scope = self->global_scope_) {
                         // The termination asked for above has done its work once this task runs.
                         // It is cancelled so that the clients told in WillShutDown can still use
                         // the context.
                         scope->isolate()->CancelTerminateExecution();
                         scope->WillShutDown();
                         // Both pointers are cleared before the scope is deleted. A task queued
                         // behind this one then finds global_scope_ null and does nothing.
                         self->isolate_ = nullptr;
                         self->global_scope_ = nullptr;
                         delete scope;
                       }
                       done->Signal();
                     },
                     base::Unretained(this), base::Unretained(&done)));
  // The owner's thread is blocked here, so it cannot answer a worker waiting for a script, module
  // or cache. Such a worker looks at terminating_ every 10 ms (kImportPoll) and gives up by
  // itself, which lets the teardown task run.
  done.Wait();
  thread_->Stop();
}

void WorkerThread::PostMessageToWorker(std::vector<uint8_t> bytes,
                                       std::vector<MessagePortChannel> ports) {
  PostTaskToGlobalScope(base::BindOnce(
      [](std::vector<uint8_t> bytes, std::vector<MessagePortChannel> ports,
         WorkerGlobalScope* scope) {
        scope->DispatchMessage(bytes, std::move(ports));
      },
      std::move(bytes), std::move(ports)));
}

// Runs `task` on the worker's thread if the worker still lives there. The check of running_ drops
// it on this side, and the check of global_scope_ drops it on the other. The handle scope opened
// around it lets tasks make V8 handles without one of their own.
void WorkerThread::PostTaskToGlobalScope(
    base::OnceCallback<void(WorkerGlobalScope*)> task) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!running_) {
    return;
  }
  thread_->task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](WorkerThread* self,
                        base::OnceCallback<void(WorkerGlobalScope*)> task) {
                       if (WorkerGlobalScope* scope = self->global_scope_) {
                         v8::HandleScope handle_scope(scope->isolate());
                         std::move(task).Run(scope);
                       }
                     },
                     base::Unretained(this), std::move(task)));
}

// When the scope has no agent, the pipe closes with the task, and the tools' end sees a
// disconnect.
void WorkerThread::BindDevToolsSession(mojo::ScopedMessagePipeHandle pipe) {
  PostTaskToGlobalScope(base::BindOnce(
      [](mojo::ScopedMessagePipeHandle pipe, WorkerGlobalScope* scope) {
        if (scope->devtools_agent()) {
          scope->devtools_agent()->BindWorkerSession(std::move(pipe));
        }
      },
      std::move(pipe)));
}

// Only delegate_ is tested here, not running_, so a message the worker posted before its end still
// reaches the delegate after Terminate, as long as this object lives. The event, close, error and
// console reports below work the same way.
void WorkerThread::OnMessageFromWorker(std::vector<uint8_t> bytes,
                                       std::vector<MessagePortChannel> ports) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_) {
    delegate_->DidReceivePortMessageFromWorker(std::move(bytes),
                                               std::move(ports));
  }
}

void WorkerThread::OnEventFinished(uint32_t event_id, bool ok) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_) {
    delegate_->DidFinishWorkerEvent(event_id, ok);
  }
}

void WorkerThread::OnWorkerClosed() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_) {
    delegate_->DidCloseWorkerScope();
  }
}

void WorkerThread::OnWorkerError(std::string message) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_) {
    delegate_->DidReportWorkerError(message);
  }
}

void WorkerThread::OnWorkerConsoleMessage(ConsoleMessageLevel level,
                                          std::string message,
                                          int line,
                                          std::string source) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_) {
    delegate_->DidAddWorkerConsoleMessage(level, message, line, source);
  }
}

// What a blocking import waits for: the script's text (null when it did
// not load), written before the signal.
struct WorkerThread::ScriptWait {
  // The two threads share a wait through a shared_ptr. A worker that gives up because it is being
  // ended drops its share, and an answer that comes later still writes to live memory. The worker
  // may read the result only after `done` has signalled.
  base::WaitableEvent done;
  std::unique_ptr<std::string> text;
};

// What a blocking cache request waits for, written before the signal.
struct WorkerThread::CacheWait {
  base::WaitableEvent done;
  // False means that nobody answered the request, in which case `reply` is just its default value
  // and not an empty result.
  bool answered = false;
  mojom::CacheStorageReply reply;
};

// What a blocking module fetch waits for, written before the signal.
struct WorkerThread::ModuleWait {
  base::WaitableEvent done;
  FetchAnswer answer;
};

// Answers a worker that is blocked in LoadModuleScript. `done` writes the answer before it
// signals, because the worker reads it without a lock as soon as it wakes.
void WorkerThread::OnModuleFetchRequest(FetchParams params,
                                        std::shared_ptr<ModuleWait> wait) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto done = base::BindOnce(
      [](std::shared_ptr<ModuleWait> wait, FetchAnswer answer) {
        wait->answer = std::move(answer);
        wait->done.Signal();
      },
      wait);
  // The wait has to be answered even with no one to ask: the worker sleeps until the signal or its
  // end. The error text is what LoadModuleScript adds to its message.
  if (!delegate_ || !running_) {
    FetchAnswer failed;
    failed.error = "Failed to fetch";
    std::move(done).Run(std::move(failed));
    return;
  }
  delegate_->DidRequestWorkerFetch(std::move(params), std::move(done));
}

// For loads answered in one piece, from both `fetch` and XMLHttpRequest. The id comes back with
// the answer and leads DidFinishFetch to the entry. The weak pointer drops an answer that arrives
// after this object is gone.
void WorkerThread::OnFetchRequest(int id, FetchParams params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!delegate_ || !running_) {
    return;
  }
  delegate_->DidRequestWorkerFetch(
      std::move(params), base::BindOnce(&WorkerThread::OnFetchAnswered,
                                        weak_factory_.GetWeakPtr(), id));
}

// For a `fetch` whose body comes in pieces. The sink's three callbacks run on this thread and each
// posts to the scope: the head once, a piece any number of times, the end once. They share one
// task queue, so the scope hears them in the order the delegate ran them.
void WorkerThread::OnPieceFetchRequest(int id, FetchParams params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!delegate_ || !running_) {
    return;
  }
  // Captures nothing, so it can be bound by value into each callback. The weak pointer is tested
  // when the callback runs, as a load may outlast the worker that asked for it.
  auto to_scope = [](base::WeakPtr<WorkerThread> self,
                     base::OnceCallback<void(WorkerGlobalScope*)> task) {
    if (self) {
      self->PostTaskToGlobalScope(std::move(task));
    }
  };
  WorkerThreadDelegate::FetchPieceSink sink;
  sink.head = base::BindOnce(
      [](decltype(to_scope) to_scope, base::WeakPtr<WorkerThread> self, int id,
         FetchAnswer answer) {
        to_scope(self,
                 base::BindOnce(
                     [](int id, FetchAnswer answer, WorkerGlobalScope* scope) {
                       scope->DidReceiveFetchHead(id, answer);
                     },
                     id, std::move(answer)));
      },
      to_scope, weak_factory_.GetWeakPtr(), id);
  sink.piece = base::BindRepeating(
      [](decltype(to_scope) to_scope, base::WeakPtr<WorkerThread> self, int id,
         std::string piece) {
        to_scope(self,
                 base::BindOnce(
                     [](int id, std::string piece, WorkerGlobalScope* scope) {
                       scope->DidReceiveFetchPiece(id, piece);
                     },
                     id, std::move(piece)));
      },
      to_scope, weak_factory_.GetWeakPtr(), id);
  sink.end = base::BindOnce(
      [](decltype(to_scope) to_scope, base::WeakPtr<WorkerThread> self, int id,
         bool success) {
        to_scope(self, base::BindOnce(
                           [](int id, bool success, WorkerGlobalScope* scope) {
                             scope->DidEndFetch(id, success);
                           },
                           id, success));
      },
      to_scope, weak_factory_.GetWeakPtr(), id);
  delegate_->DidRequestWorkerPieceFetch(id, std::move(params), std::move(sink));
}

// The last step of the flow control: the script calls `load.resume` when it has room,
// FetchResumeCallback posts here, and the delegate learns that a piece has been taken.
void WorkerThread::OnFetchPieceRead(int id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidReadWorkerFetchPiece(id);
  }
}

void WorkerThread::OnFetchCancel(int id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidCancelWorkerFetch(id);
  }
}

// Passes on one step of a streamed request body: a chunk, the end (no chunk, `failed` false) or a
// failure. FetchUploadCallback decides which of them it is.
void WorkerThread::OnFetchUpload(int id,
                                 std::optional<std::string> chunk,
                                 bool failed) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidPushWorkerUpload(id, std::move(chunk), failed);
  }
}

// Starts one round of a streamed upload: the scope calls the fetch's `pull` function, the script
// answers through FetchUploadCallback, and the chunk comes back to OnFetchUpload.
void WorkerThread::AskForUpload(int id) {
  PostTaskToGlobalScope(base::BindOnce(
      [](int id, WorkerGlobalScope* scope) { scope->DidAskForUpload(id); },
      id));
}

void WorkerThread::OnFetchAnswered(int id, FetchAnswer answer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  PostTaskToGlobalScope(base::BindOnce(
      [](int id, FetchAnswer answer, WorkerGlobalScope* scope) {
        scope->DidFinishFetch(id, answer);
      },
      id, std::move(answer)));
}

// The socket's events come back through a repeating callback bound to the id, since one socket has
// many of them. OnSocketEvent then posts each to the scope.
void WorkerThread::OnSocketOpen(int id,
                                std::string url,
                                std::vector<std::string> protocols) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!delegate_ || !running_) {
    return;
  }
  delegate_->DidOpenWorkerSocket(
      id, url, protocols,
      base::BindRepeating(&WorkerThread::OnSocketEvent,
                          weak_factory_.GetWeakPtr(), id));
}

void WorkerThread::OnSocketSend(int id, bool text, std::string bytes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidSendOnWorkerSocket(id, text, std::move(bytes));
  }
}

void WorkerThread::OnSocketClose(int id, uint16_t code, std::string reason) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidCloseWorkerSocket(id, code, reason);
  }
}

void WorkerThread::OnSocketEvent(int id, std::vector<SocketEventValue> values) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  PostTaskToGlobalScope(base::BindOnce(
      [](int id, std::vector<SocketEventValue> values,
         WorkerGlobalScope* scope) {
        scope->DidReceiveSocketEvent(id, values);
      },
      id, std::move(values)));
}

void WorkerThread::OnBroadcast(std::string name, std::string data) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidPostWorkerBroadcast(name, data);
  }
}

void WorkerThread::OnWebLock(uint32_t id, std::vector<std::string> items) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (delegate_ && running_) {
    delegate_->DidPostWorkerWebLock(id, std::move(items));
  }
}

// With no delegate, or once the worker is stopped, the call still runs, but with a null service.
// Some callers block the worker until their call has run, so dropping it would leave them waiting.
// Each call therefore has to test the service for null.
void WorkerThread::OnIndexedDBCall(
    base::OnceCallback<void(WorkerIndexedDBService*, int)> call) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!delegate_ || !running_) {
    std::move(call).Run(nullptr, 0);
    return;
  }
  delegate_->DidRequestWorkerIndexedDB(std::move(call));
}

// A null text tells the worker that the script did not load. It is sent at once when there is no
// one to ask, since the worker is blocked on this wait.
void WorkerThread::OnScriptRequest(GURL url, std::shared_ptr<ScriptWait> wait) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto done = base::BindOnce(
      [](std::shared_ptr<ScriptWait> wait, std::unique_ptr<std::string> text) {
        wait->text = std::move(text);
        wait->done.Signal();
      },
      wait);
  if (!delegate_ || !running_) {
    std::move(done).Run(nullptr);
    return;
  }
  delegate_->DidRequestWorkerScript(url, std::move(done));
}

// Has two routes: a worker with an interface provider talks to the browser over its own pipe, and
// the others ask the delegate. Each exit runs `done` or hands it on, because the worker sleeps in
// CacheCallback until it is signalled.
void WorkerThread::OnCacheRequest(mojom::CacheStorageOp op,
                                  std::string cache,
                                  std::string text,
                                  std::string body,
                                  std::shared_ptr<CacheWait> wait) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto done = base::BindOnce(
      [](std::shared_ptr<CacheWait> wait, bool answered,
         mojom::CacheStorageReply reply) {
        wait->answered = answered;
        wait->reply = std::move(reply);
        wait->done.Signal();
      },
      wait);
  if (!running_) {
    std::move(done).Run(false, mojom::CacheStorageReply());
    return;
  }
  // A service worker asks the browser itself, for its own origin.
  if (params_.interface_provider) {
    // The pipe is made at the first request and kept for the later ones, so a worker that never
    // uses caches never opens it.
    if (!caches_.is_bound()) {
      mojo::PendingRemote<mojom::CacheStorage> pending;
      mojo::PendingReceiver<mojom::CacheStorage> receiver =
          pending.InitWithNewPipeAndPassReceiver();
      params_.interface_provider.Run(mojom::CacheStorage::Name_,
                                     receiver.PassPipe());
      caches_.Bind(std::move(pending));
    }
    // A pipe that has lost its other end stays bound but can carry no answer, so the request is
    // refused here rather than sent into it with the worker asleep.
    if (!caches_.is_connected()) {
      std::move(done).Run(false, mojom::CacheStorageReply());
      return;
    }
    caches_->Call(
        op, cache, text, body,
        base::BindOnce(
            [](base::OnceCallback<void(bool, mojom::CacheStorageReply)> done,
               mojom::CacheStorageReply reply) {
              std::move(done).Run(true, std::move(reply));
            },
            std::move(done)));
    return;
  }
  if (!delegate_) {
    std::move(done).Run(false, mojom::CacheStorageReply());
    return;
  }
  delegate_->DidRequestWorkerCache(op, cache, text, body, std::move(done));
}

// WorkerGlobalScope

WorkerGlobalScope::WorkerGlobalScope(
    const WorkerThread::Params& params,
    scoped_refptr<base::SingleThreadTaskRunner> owner_runner,
    base::WeakPtr<WorkerThread> owner,
    const std::atomic<bool>* terminating)
    : params_(params),
      owner_runner_(std::move(owner_runner)),
      owner_(std::move(owner)),
      terminating_(terminating),
      timers_(base::BindRepeating(
          [](WorkerGlobalScope* scope,
             v8::Local<v8::Context>,
             v8::Local<v8::Value> exception) {
            // Errors thrown by timer functions take the same path as the script's other uncaught
            // ones. The raw scope pointer holds because timers_ is a member of it.
            scope->ReportException(exception);
          },
          base::Unretained(this))) {}

// Takes the scope apart on its own thread. Whatever holds V8 handles is released while the isolate
// still exists, as resetting a handle after that would touch freed memory. Only then is the
// isolate left and freed.
WorkerGlobalScope::~WorkerGlobalScope() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The worker's ports end with it: their other ends hear `close`.
  if (isolate_) {
    MessagePort::CloseAllOf(isolate_);
  }
  devtools_agent_.reset();
  realms_.clear();
  timers_.ClearAll();
  console_.reset();
  modules_.reset();
  indexed_db_.reset();
  fetches_.clear();
  file_system_calls_.clear();
  file_system_cells_.clear();
  storage_calls_.clear();
  storage_cells_.clear();
  request_events_.clear();
  sockets_.clear();
  error_dispatcher_.Reset();
  set_on_line_.Reset();
  add_resource_timing_.Reset();
  event_dispatcher_.Reset();
  dispatcher_.Reset();
  context_.Reset();
  badge_.reset();
  proxy_.reset();
  if (!isolate_) {
    return;
  }
  isolate_->ContextDisposedNotification();
  // Comes before the isolate is freed: V8 tasks still in the thread's queue would otherwise run
  // against a dead isolate.
  platform_delegate_->Stop();
  // Matches the Enter in CreateIsolate. V8 does not allow an isolate to be disposed of while a
  // thread is still inside it.
  isolate_->Exit();
  isolate_ = nullptr;
  isolate_holder_.reset();
}

// static
WorkerGlobalScope* WorkerGlobalScope::From(v8::Local<v8::Context> context) {
  // Gives null for a page's frame or a preload realm, and also for a worker's context once
  // WillShutDown has cleared the slot. Callers have to be ready for null in both cases.
  if (!IsWorkerKind(ExecutionContextKindOf(context))) {
    return nullptr;
  }
  return static_cast<WorkerGlobalScope*>(
      context->GetAlignedPointerFromEmbedderData(kGlobalScopeSlot));
}

v8::Local<v8::Context> WorkerGlobalScope::context() const {
  return context_.Get(isolate_);
}

// Makes the isolate without a context, as a step apart from Initialize, so that Start can publish
// the isolate to the owner before any script is able to run.
void WorkerGlobalScope::CreateIsolate() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  node::MultiIsolatePlatform* platform = GetWorkerScriptPlatform();
  CHECK(platform) << "workers need the process's script platform";
  allocator_.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  platform_delegate_ = std::make_unique<PlatformDelegate>(
      base::SingleThreadTaskRunner::GetCurrentDefault());
  // The isolate is allocated, then registered, then set up by the holder, and this order is
  // needed: V8 asks the platform for the isolate's task runner during setup, and the platform has
  // to know the isolate by then.
  v8::Isolate* isolate = v8::Isolate::Allocate();
  platform->RegisterIsolate(isolate, platform_delegate_.get());
  v8::Isolate::CreateParams create_params =
      gin::IsolateHolder::DefaultCreateParams();
  // The isolate keeps this raw pointer, so allocator_ has to outlive it; the destructor frees the
  // isolate through isolate_holder_ while the allocator is still there.
  create_params.array_buffer_allocator = allocator_.get();
  isolate_holder_ = std::make_unique<gin::IsolateHolder>(
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      gin::IsolateHolder::AccessMode::kSingleThread,
      gin::IsolateHolder::IsolateType::kPageWorkerThread, create_params,
      isolate, platform);
  isolate_ = isolate;
  // The worker's thread uses no other isolate: it stays entered.
  isolate_->Enter();
  // Made before the engine's import hooks are installed, so that no hook can find the scope
  // without its module map.
  modules_ = std::make_unique<WorkerModules>(this);
  WorkerModules::InstallCallbacks(isolate_);
}

// Builds the context and its globals, tells the client, and runs the script, in that order, so
// that what the client adds to the context is in place before the worker's own code.
void WorkerGlobalScope::Initialize() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);

  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  context->SetSecurityToken(V8Text(isolate_, kSecurityToken));
  // Has to come before the steps below: code reached from them may look the scope up with From,
  // which reads these slots.
  PrepareEngineSlots(context, params_.kind, this);
  context_.Reset(isolate_, context);
  devtools_agent_ = DevToolsAgent::CreateForWorker(context);
  if (params_.kind == ExecutionContextKind::kServiceWorker) {
    // Made for service workers alone. The tests of proxy_ below and in WillShutDown therefore also
    // mean "this is a service worker".
    proxy_ = std::make_unique<ServiceWorkerContextProxy>(
        params_.interface_provider, owner_runner_);
  }
  InstallGlobals(context);

  WorkerClient* client = GetWorkerClient();
  if (client && proxy_) {
    client->DidInitializeServiceWorkerContextOnWorkerThread(
        proxy_.get(), params_.scope, params_.script_url);
  }
  if (client) {
    client->WorkerScriptReadyForEvaluation(context);
  }
  if (client && proxy_) {
    client->WillEvaluateServiceWorkerOnWorkerThread(
        proxy_.get(), context, params_.version_id, params_.scope,
        params_.script_url);
  }
  // The first script waits until the developer tools let it run. Until then holding_ makes
  // DispatchMessage queue what arrives. The weak pointer covers a worker that is ended while it is
  // still held.
  if (params_.wait_for_debugger && devtools_agent_) {
    holding_ = true;
    devtools_agent_->HoldUntilDebuggerRuns(base::BindOnce(
        &WorkerGlobalScope::RunFirstScript, weak_factory_.GetWeakPtr()));
    return;
  }
  RunFirstScript();
}

void WorkerGlobalScope::RunFirstScript() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Cleared before the held messages are sent on, as DispatchMessage would otherwise queue them
  // again.
  holding_ = false;
  if (context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  // A module loads its imports first, and the thread is blocked while each loads. A classic script
  // runs straight away under its URL as its name.
  if (params_.module) {
    modules_->RunRoot(context, params_.script_url, params_.source);
  } else {
    RunScript(context, params_.source, params_.script_url.spec());
  }
  // The script has run by now, so the `onmessage` it set hears these messages, in the order they
  // came. They are moved to a local list first, so the loop does not walk a member while script
  // runs.
  auto held = std::move(held_messages_);
  for (auto& [bytes, ports] : held) {
    DispatchMessage(bytes, std::move(ports));
  }
}

// Blocks the worker until the module's text is there. Returns nothing and fills `error` when the
// load fails or the worker is being ended. There are two routes: the owner's script loader, which
// yields only text, and a full fetch, which also yields a status and headers.
std::optional<std::string> WorkerGlobalScope::LoadModuleScript(
    const GURL& url,
    std::string* error,
    std::string* mime_type) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The script loader is used only when the caller does not ask for the MIME type, as that route
  // has no headers to take it from. With `mime_type` given, even a same-origin or `blob` URL goes
  // through the fetch below.
  const bool own =
      !mime_type && (url.SchemeIs("blob") ||
                     SerializedOriginOf(url) == params_.data_owner.origin);
  if (own) {
    auto wait = std::make_shared<WorkerThread::ScriptWait>();
    owner_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&WorkerThread::OnScriptRequest, owner_, url, wait));
    // TimedWait returns true once the answer is signalled and false after 10 ms without one, so
    // the end of the worker is noticed about 10 ms after terminating_ is set.
    while (!wait->done.TimedWait(kImportPoll)) {
      if (terminating_->load()) {
        // Makes the script that asked for the import unwind when control returns to it, instead of
        // seeing an ordinary load failure it could catch.
        isolate_->TerminateExecution();
        *error = "the worker is ending";
        return std::nullopt;
      }
    }
    if (!wait->text) {
      *error = "Failed to load module script " + url.spec();
      return std::nullopt;
    }
    // The text can be moved out without a lock: the owner wrote it before signalling and does not
    // touch it afterwards.
    return std::move(*wait->text);
  }
  // Another origin's module comes only when its answer allows this one.
  FetchParams params;
  params.url = url;
  params.mode = "cors";
  params.credentials = "same-origin";
  auto wait = std::make_shared<WorkerThread::ModuleWait>();
  owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnModuleFetchRequest, owner_,
                                std::move(params), wait));
  while (!wait->done.TimedWait(kImportPoll)) {
    if (terminating_->load()) {
      isolate_->TerminateExecution();
      *error = "the worker is ending";
      return std::nullopt;
    }
  }
  const FetchAnswer& answer = wait->answer;
  // Any status from 200 to 299 counts as loaded: 204 passes with an empty body, 304 and 404 fail.
  // The message ends with the network error if there is one, and otherwise with the status, as in
  // " (status 404)".
  if (!answer.error.empty() || answer.status < 200 || answer.status > 299) {
    *error = "Failed to load module script " + url.spec() +
             (answer.error.empty()
                  ? " (status " + std::to_string(answer.status) + ")"
                  : ": " + answer.error);
    return std::nullopt;
  }
  if (mime_type) {
    for (const auto& [name, value] : answer.headers) {
      // Header names compare without regard to case, so "Content-Type" matches too. The loop does
      // not stop at a match, so the last such header wins.
      if (strcasecmp(name.c_str(), "content-type") == 0) {
        *mime_type = value;
      }
    }
  }
  return answer.body;
}

// Runs before the destructor, while the context still works, so that clients can let go of what
// they keep in it. The order is: clients, realms, timers, developer tools, and the link from the
// context to this scope last.
void WorkerGlobalScope::WillShutDown() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!isolate_ || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  WorkerClient* client = GetWorkerClient();
  if (client && proxy_) {
    client->WillDestroyServiceWorkerContextOnWorkerThread(
        context, params_.version_id, params_.scope, params_.script_url);
  }
  if (client) {
    client->WillDestroyWorkerContext(context);
  }
  // Detaching runs each realm's detach callback now, with the context still alive. The realm
  // objects themselves are freed in the destructor, where their second Detach does nothing.
  for (std::unique_ptr<PreloadRealmGlobalScope>& realm : realms_) {
    realm->Detach();
  }
  timers_.ClearAll();
  // Its sessions end with the context.
  devtools_agent_.reset();
  // The context may outlive this object through other handles. With the slot null, From returns
  // null for it and not a dangling pointer.
  context->SetAlignedPointerInEmbedderData(kGlobalScopeSlot, nullptr);
}

// Sets up what each kind of worker has (timers, console, message channels) and then splits.
// Dedicated and shared workers get the full scope script and return early; the rest, service
// workers among them, get the small one in kGlobalScopeSource.
void WorkerGlobalScope::InstallGlobals(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::External> self = v8::External::New(isolate_, this);
  // Binds a callback to a pair of this scope and a number, which BoundData takes apart again. The
  // number lets one callback serve two functions: TimerCallback gets 0 for `setTimeout` and 1 for
  // `setInterval`.
  auto function = [&](v8::FunctionCallback callback, int data) {
    v8::Local<v8::Array> bound = v8::Array::New(isolate_, 2);
    bound->Set(context, 0, self).FromMaybe(false);
    bound->Set(context, 1, v8::Integer::New(isolate_, data)).FromMaybe(false);
    return v8::Function::New(context, callback, bound).ToLocalChecked();
  };
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    global->Set(context, V8Text(isolate_, name), value).FromMaybe(false);
  };
  set("setTimeout", function(&TimerCallback, 0));
  set("setInterval", function(&TimerCallback, 1));
  set("clearTimeout", function(&ClearTimerCallback, 0));
  set("clearInterval", function(&ClearTimerCallback, 0));
  console_ = std::make_unique<PageConsole>(
      isolate_,
      base::BindRepeating(&WorkerGlobalScope::AddConsoleMessage,
                          base::Unretained(this)),
      params_.script_url.spec());
  console_->Install(context);
  InstallEsBuiltins(context);
  MessagePort::InstallMessageChannel(context);
  if (params_.kind == ExecutionContextKind::kDedicatedWorker ||
      params_.kind == ExecutionContextKind::kSharedWorker) {
    v8::Local<v8::Function> dispatcher;
    // A worker cannot run without its dispatcher, so a failure ends the process here. The bundled
    // script has to compile and return what InstallDedicatedGlobals looks for.
    CHECK(InstallDedicatedGlobals(context, function(&PostMessageCallback, 0),
                                  function(&CloseCallback, 0))
              .ToLocal(&dispatcher))
        << "the worker's global scope did not set up";
    dispatcher_.Reset(isolate_, dispatcher);
    return;
  }
  v8::Local<v8::Object> location = v8::Object::New(isolate_);
  location
      ->Set(context, V8Text(isolate_, "href"),
            V8Text(isolate_, params_.script_url.spec()))
      .FromMaybe(false);
  set("location", location);

  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> dispatcher;
  v8::Local<v8::Value> argv[] = {function(&PostMessageCallback, 0),
                                 function(&CloseCallback, 0)};
  // Compiles the helper source, runs it to get the outer function, and calls that with `post` and
  // `close` to get `dispatch`. The && chain stops at the first step that fails, so a later step
  // never uses an empty handle.
  CHECK(v8::Script::Compile(context, V8Text(isolate_, kGlobalScopeSource))
            .ToLocal(&script) &&
        script->Run(context).ToLocal(&maker) && maker->IsFunction() &&
        maker.As<v8::Function>()
            ->Call(context, v8::Undefined(isolate_), 2, argv)
            .ToLocal(&dispatcher) &&
        dispatcher->IsFunction())
      << "the worker's global scope did not set up";
  dispatcher_.Reset(isolate_, dispatcher.As<v8::Function>());
  if (params_.kind == ExecutionContextKind::kServiceWorker) {
    v8::Local<v8::Function> fire;
    // Gives a second function besides the dispatcher: DispatchServiceWorkerEvent calls it with an
    // event id, and the script reports the outcome for that id through EventFinishedCallback.
    CHECK(InstallServiceWorkerGlobals(context, dispatcher.As<v8::Function>(),
                                      function(&EventFinishedCallback, 0))
              .ToLocal(&fire))
        << "the service worker's global scope did not set up";
    event_dispatcher_.Reset(isolate_, fire);
    badge_ = std::make_unique<WorkerBadge>(proxy_.get());
    badge_->Install(context);
    // Its offline caches, over the text and data classes (without fetch).
    PageData::InstallInWorker(context, &params_.data_owner,
                              v8::Local<v8::Function>());
    InstallWorkerCacheStorage(context, this, &CacheCallback);
    // Its channels reach its origin's through the browser.
    InstallWorkerBroadcastChannel(context);
    InstallFileSystemAccess(context);
  }
}

// Runs the scope script with an object of natives and facts, keeps the functions it returns, and
// then adds the web interfaces to the same global. Returns the script's `dispatch`, or nothing
// when a required part is missing. The handle scope has to be escapable for that one handle to
// outlive it.
v8::MaybeLocal<v8::Function> WorkerGlobalScope::InstallDedicatedGlobals(
    v8::Local<v8::Context> context,
    v8::Local<v8::Function> post,
    v8::Local<v8::Function> close) {
  v8::EscapableHandleScope handle_scope(isolate_);
  // The two clocks are read together: started_ is the steady one that `now()` counts from,
  // time_origin_ the wall clock at that moment. If the worker starts at 1000 and `now()` gives
  // 250, the wall time is about 1250.
  started_ = std::chrono::steady_clock::now();
  time_origin_ = std::chrono::duration<double, std::milli>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  v8::Local<v8::External> self = v8::External::New(isolate_, this);
  // These functions carry the scope alone, so their callbacks read it with ScopeOf. Those made in
  // InstallGlobals carry a pair and need BoundData; mixing the two would misread the bound value.
  // kThrow makes `new` on such a function throw.
  auto native = [&](v8::FunctionCallback callback) {
    return v8::Function::New(context, callback, self, 0,
                             v8::ConstructorBehavior::kThrow)
        .ToLocalChecked();
  };
  v8::Local<v8::Object> natives = v8::Object::New(isolate_);
  v8::Local<v8::Object> facts = v8::Object::New(isolate_);
  auto put = [&](v8::Local<v8::Object> on, const char* name,
                 v8::Local<v8::Value> value) {
    on->Set(context, V8Text(isolate_, name), value).FromMaybe(false);
  };
  v8::Local<v8::Array> languages = v8::Array::New(isolate_);
  for (size_t i = 0; i < params_.languages.size(); ++i) {
    languages
        ->Set(context, static_cast<uint32_t>(i),
              V8Text(isolate_, params_.languages[i]))
        .FromMaybe(false);
  }
  put(facts, "userAgent", V8Text(isolate_, params_.user_agent));
  put(facts, "languages", languages);
  put(facts, "platform", V8Text(isolate_, params_.platform));
  put(facts, "onLine", v8::Boolean::New(isolate_, params_.online));
  put(facts, "module", v8::Boolean::New(isolate_, params_.module));
  put(facts, "name", V8Text(isolate_, params_.name));
  put(facts, "shared",
      v8::Boolean::New(isolate_,
                       params_.kind == ExecutionContextKind::kSharedWorker));
  // The standard library may return 0 when it cannot tell the number of threads, and script then
  // sees 1.
  put(facts, "hardwareConcurrency",
      v8::Integer::NewFromUnsigned(
          isolate_, std::max(1u, std::thread::hardware_concurrency())));
  put(natives, "post", post);
  put(natives, "close", close);
  put(natives, "reportError", native(&ReportErrorCallback));
  put(natives, "now", native(&NowCallback));
  put(natives, "importScripts", native(&ImportScriptCallback));
  put(natives, "timeOrigin", v8::Number::New(isolate_, time_origin_));
  put(natives, "facts", facts);
  put(natives, "scriptUrl", V8Text(isolate_, params_.script_url.spec()));

  const std::string_view source(
      vireo_worker_scope_script_start,
      vireo_worker_scope_script_end - vireo_worker_scope_script_start);
  v8::ScriptOrigin origin(isolate_, V8Text(isolate_, "worker-scope.js"));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> made;
  v8::Local<v8::Value> argv[] = {natives};
  v8::Local<v8::Value> dispatch;
  v8::Local<v8::Value> fire_error;
  // `dispatch` and `fireError` are required. Each step is tried only if the one before gave a
  // value, and a failure returns an empty handle, on which InstallGlobals stops the process.
  if (!v8::Script::Compile(context, V8Text(isolate_, source), &origin)
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction() ||
      !maker.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate_), 1, argv)
           .ToLocal(&made) ||
      !made->IsObject() ||
      !made.As<v8::Object>()
           ->Get(context, V8Text(isolate_, "dispatch"))
           .ToLocal(&dispatch) ||
      !dispatch->IsFunction() ||
      !made.As<v8::Object>()
           ->Get(context, V8Text(isolate_, "fireError"))
           .ToLocal(&fire_error) ||
      !fire_error->IsFunction()) {
    return {};
  }
  error_dispatcher_.Reset(isolate_, fire_error.As<v8::Function>());
  // This one and `addResourceTiming` are optional: without them the handles stay empty, and
  // SetOnLine and AddResourceTiming return without doing anything.
  v8::Local<v8::Value> set_on_line;
  if (made.As<v8::Object>()
          ->Get(context, V8Text(isolate_, "setOnLine"))
          .ToLocal(&set_on_line) &&
      set_on_line->IsFunction()) {
    set_on_line_.Reset(isolate_, set_on_line.As<v8::Function>());
  }
  v8::Local<v8::Value> add_resource_timing;
  if (made.As<v8::Object>()
          ->Get(context, V8Text(isolate_, "addResourceTiming"))
          .ToLocal(&add_resource_timing) &&
      add_resource_timing->IsFunction()) {
    add_resource_timing_.Reset(isolate_,
                               add_resource_timing.As<v8::Function>());
  }
  InstallWindowFunctions(context);
  // The worker's fetch and XMLHttpRequest go through its owner's loader;
  // a fetch's body comes in pieces, as a page's does.
  v8::Local<v8::Function> load = native(&FetchCallback);
  load->Set(context, V8Text(isolate_, "resume"), native(&FetchResumeCallback))
      .FromMaybe(false);
  load->Set(context, V8Text(isolate_, "cancel"), native(&FetchCancelCallback))
      .FromMaybe(false);
  load->Set(context, V8Text(isolate_, "upload"), native(&FetchUploadCallback))
      .FromMaybe(false);
  PageData::InstallInWorker(context, &params_.data_owner, load);
  // The names and order here are those the shared XMLHttpRequest class is given for its natives.
  // `start` returns an id that `abort` and `body` then take.
  const NativeMethod requests[] = {{"resolve", &RequestResolveCallback},
                                   {"start", &RequestStartCallback},
                                   {"abort", &RequestAbortCallback},
                                   {"body", &RequestBodyCallback}};
  PageXmlHttpRequest::InstallClasses(context, this, requests);
  const NativeMethod sockets[] = {{"parse", &SocketParseCallback},
                                  {"connect", &SocketConnectCallback},
                                  {"send", &SocketSendCallback},
                                  {"close", &SocketCloseCallback}};
  PageWebSockets::InstallClass(context, this, sockets);
  context->Global()
      ->Set(context, V8Text(isolate_, "isSecureContext"),
            v8::Boolean::New(isolate_, params_.secure_context))
      .FromMaybe(false);
  InstallAbortSignalStatics(context);
  InstallSubtleCrypto(context);
  InstallCanvas2d(context);
  InstallWorkerCacheStorage(context, this, &CacheCallback);
  InstallPageWebApis(context);
  InstallWorkerBroadcastChannel(context);
  // A dedicated worker's databases are its page's; a shared worker's the
  // browser's for its script's origin.
  indexed_db_ = std::make_unique<WorkerIndexedDB>(this);
  indexed_db_->Install(context);
  InstallFileSystemAccess(context);
  InstallStorageManager(context);
  return handle_scope.Escape(dispatch.As<v8::Function>());
}

// Compile errors and thrown errors take the same path to ReportException. A script stopped by
// TerminateExecution is not reported, as that is the worker's end and not an error. `name` is what
// error positions show as their source.
void WorkerGlobalScope::RunScript(v8::Local<v8::Context> context,
                                  const std::string& source,
                                  const std::string& name) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::ScriptOrigin origin(isolate_, V8Text(isolate_, name));
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, V8Text(isolate_, source), &origin)
           .ToLocal(&script) ||
      script->Run(context).IsEmpty()) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      ReportException(try_catch.Exception());
    }
  }
}

// Delivers one message from the owner. After `close()` messages are dropped, and while the first
// script is held they are kept with their ports. RunFirstScript calls this again for the kept
// ones.
void WorkerGlobalScope::DispatchMessage(const std::vector<uint8_t>& bytes,
                                        std::vector<MessagePortChannel> ports) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (closing_) {
    return;
  }
  if (holding_) {
    held_messages_.emplace_back(bytes, std::move(ports));
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> data;
  std::vector<v8::Local<v8::Object>> port_objects;
  if (!DeserializeWithPorts(context, bytes, std::move(ports), &port_objects)
           .ToLocal(&data)) {
    return;
  }
  // The dispatcher takes the type, the data and the ports, in that order. The cast works because a
  // Local holds a single pointer whatever its type, so the list of objects can be read in place as
  // a list of values.
  v8::Local<v8::Value> argv[] = {
      V8Text(isolate_, "message"), data,
      v8::Array::New(
          isolate_,
          reinterpret_cast<v8::Local<v8::Value>*>(port_objects.data()),
          port_objects.size())};
  if (dispatcher_.Get(isolate_)
          ->Call(context, v8::Undefined(isolate_), 3, argv)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
}

// Tells a shared worker about a new client: a `connect` event whose ports hold just the one to
// that client. The port is invalid when its channel is already gone, and there is nothing to
// announce then.
void WorkerGlobalScope::DispatchConnect(MessagePortChannel port) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (closing_ || !port.is_valid()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> ports[] = {
      MessagePort::Create(context, std::move(port))};
  v8::Local<v8::Value> argv[] = {V8Text(isolate_, "connect"),
                                 V8Text(isolate_, ""),
                                 v8::Array::New(isolate_, ports, 1)};
  if (dispatcher_.Get(isolate_)
          ->Call(context, v8::Undefined(isolate_), 3, argv)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
}

// Fires one event whose outcome the owner waits for under `event_id`. If it cannot be fired,
// `finish` reports false from here. Otherwise the script reports through EventFinishedCallback,
// possibly much later, once the event's promises settle.
void WorkerGlobalScope::DispatchServiceWorkerEvent(
    uint32_t event_id,
    const std::string& type,
    const std::vector<uint8_t>& bytes,
    std::vector<MessagePortChannel> ports,
    const std::vector<std::string>& client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto finish = [this, event_id](bool ok) {
    owner_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&WorkerThread::OnEventFinished, owner_, event_id, ok));
  };
  if (closing_ || event_dispatcher_.IsEmpty()) {
    finish(false);
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> data = v8::Undefined(isolate_);
  std::vector<v8::Local<v8::Object>> port_objects;
  // Only a `message` event has serialized data to read; for other types `data` stays undefined and
  // `bytes` is not looked at.
  if (type == "message" &&
      !DeserializeWithPorts(context, bytes, std::move(ports), &port_objects)
           .ToLocal(&data)) {
    finish(false);
    return;
  }
  // `client` may have fewer than three entries; a missing one becomes an empty string, so the
  // script gets seven arguments in each case.
  auto text = [&](size_t at) {
    return V8Text(isolate_, at < client.size() ? client[at] : std::string());
  };
  v8::Local<v8::Value> argv[] = {
      v8::Integer::NewFromUnsigned(isolate_, event_id),
      V8Text(isolate_, type),
      data,
      v8::Array::New(
          isolate_,
          reinterpret_cast<v8::Local<v8::Value>*>(port_objects.data()),
          port_objects.size()),
      text(0),
      text(1),
      text(2)};
  if (event_dispatcher_.Get(isolate_)
          ->Call(context, v8::Undefined(isolate_), 7, argv)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    // A listener threw; its event still ends by its promises.
    ReportException(try_catch.Exception());
  }
}

// Takes an uncaught error to each place that hears of it: the worker's own listeners, the
// developer tools, the console and the owner. For `throw new Error('x')` the text is "Error: x";
// the first three get "Uncaught Error: x", while the owner gets it without the prefix.
void WorkerGlobalScope::ReportException(v8::Local<v8::Value> exception) {
  const std::string text = TextOf(isolate_, exception);
  // Where it was thrown, when the engine knows.
  int line = 0;
  std::string source = params_.script_url.spec();
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = this->context();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Message> details =
        v8::Exception::CreateMessage(isolate_, exception);
    if (!details.IsEmpty()) {
      line = details->GetLineNumber(context).FromMaybe(0);
      const std::string name =
          TextOf(isolate_, details->GetScriptResourceName());
      // An exception without a known script has an undefined resource name, which TextOf turns
      // into the text "undefined". In that case the worker's own script URL stays as the source.
      if (!name.empty() && name != "undefined") {
        source = name;
      }
    }
  }
  // A dedicated worker's own error listeners hear it first; one that
  // handles it keeps it from the page.
  if (!error_dispatcher_.IsEmpty() && !reporting_error_) {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = this->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    // Set while the listeners run: if one of them calls `reportError`, that error skips the
    // listeners and goes straight on, where it would otherwise call them again without end.
    reporting_error_ = true;
    v8::Local<v8::Value> argv[] = {V8Text(isolate_, "Uncaught " + text),
                                   V8Text(isolate_, source),
                                   v8::Integer::New(isolate_, line),
                                   v8::Integer::New(isolate_, 0), exception};
    v8::Local<v8::Value> handled;
    const bool called = error_dispatcher_.Get(isolate_)
                            ->Call(context, v8::Undefined(isolate_), 5, argv)
                            .ToLocal(&handled);
    reporting_error_ = false;
    // Only a result of exactly `true` counts as handled. If the dispatcher itself threw, `called`
    // is false and the error goes on to the console and the owner.
    if (called && handled->IsTrue()) {
      return;
    }
  }
  if (devtools_agent_) {
    v8::HandleScope handle_scope(isolate_);
    devtools_agent_->ExceptionThrown(this->context(), exception,
                                     "Uncaught " + text, source, line);
  }
  AddConsoleMessage(ConsoleMessageLevel::kError, "Uncaught " + text, line,
                    source);
  owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnWorkerError, owner_, text));
}

// Serves the console and ReportException alike. There is no test of closing_, so what a worker
// logs after `close()` still gets out.
void WorkerGlobalScope::AddConsoleMessage(ConsoleMessageLevel level,
                                          const std::string& text,
                                          int line,
                                          const std::string& source) {
  owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnWorkerConsoleMessage, owner_,
                                level, text, line, source));
}

// After `close()` nothing more is sent to other contexts, though the script may run on for a while
// until the owner ends it.
void WorkerGlobalScope::PostBroadcast(const std::string& name,
                                      const std::string& data) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (closing_) {
    return;
  }
  owner_runner_->PostTask(FROM_HERE, base::BindOnce(&WorkerThread::OnBroadcast,
                                                    owner_, name, data));
}

void WorkerGlobalScope::PostWebLock(uint32_t id,
                                    std::vector<std::string> items) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (closing_) {
    return;
  }
  owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnWebLock, owner_, id, std::move(items)));
}

// `call` runs on the owner's thread, so it must not touch V8 handles or this scope there.
// OnIndexedDBCall gives it the service, or null when there is none.
void WorkerGlobalScope::CallIndexedDB(
    base::OnceCallback<void(WorkerIndexedDBService*, int)> call) {
  owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnIndexedDBCall, owner_, std::move(call)));
}

// The scope owns the realm from here on. WillShutDown detaches it, and the destructor frees it
// before the context and the isolate go.
void WorkerGlobalScope::AttachRealm(
    std::unique_ptr<PreloadRealmGlobalScope> realm) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  realms_.push_back(std::move(realm));
}

namespace {

// Undoes the binding made in InstallGlobals: element 0 is the scope, element 1 the number. It may
// be used only in callbacks installed there, as it takes the bound value to be that array without
// checking.
std::pair<WorkerGlobalScope*, int> BoundData(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  v8::Local<v8::Value> scope = bound->Get(context, 0).ToLocalChecked();
  v8::Local<v8::Value> number = bound->Get(context, 1).ToLocalChecked();
  return {static_cast<WorkerGlobalScope*>(scope.As<v8::External>()->Value()),
          number.As<v8::Int32>()->Value()};
}

}  // namespace

// static
void WorkerGlobalScope::PostMessageCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Serializes on the worker's thread, since V8 values cannot leave their isolate, and posts only
  // bytes and port channels to the owner.
  auto [scope, unused] = BoundData(info);
  v8::Local<v8::Value> value =
      info.Length() > 0 ? info[0]
                        : v8::Undefined(info.GetIsolate()).As<v8::Value>();
  std::vector<uint8_t> bytes;
  std::vector<MessagePortChannel> ports;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  TransferList transferred;
  constexpr char kWhat[] =
      "Failed to execute 'postMessage' on 'DedicatedWorkerGlobalScope': ";
  // The checks run in this order because serializing needs the transfer list. When one of them
  // fails nothing is posted, and the values the script passed have not been detached yet.
  if (scope->closing_ ||
      !ReadTransferList(context,
                        info.Length() > 1 ? info[1] : v8::Local<v8::Value>(),
                        /*take_ports=*/true, kWhat, &transferred) ||
      !SerializeWithPorts(context, value, transferred, kWhat, &bytes, &ports)) {
    return;
  }
  // Done only after serializing has succeeded: detaching empties the sender's buffers, and a
  // failed `postMessage` must leave them usable.
  DetachTransferred(transferred);
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnMessageFromWorker, scope->owner_,
                     std::move(bytes), std::move(ports)));
}

// static
void WorkerGlobalScope::EventFinishedCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [scope, unused] = BoundData(info);
  if (info.Length() < 2 || !info[0]->IsUint32()) {
    return;
  }
  // The second argument is read by truthiness, so any value the script passes becomes a plain yes
  // or no for the owner.
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnEventFinished, scope->owner_,
                                info[0].As<v8::Uint32>()->Value(),
                                info[1]->BooleanValue(info.GetIsolate())));
}

// static
void WorkerGlobalScope::CloseCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [scope, unused] = BoundData(info);
  // The worker stops taking messages and timers; its owner ends it.
  const bool first = !scope->closing_;
  scope->closing_ = true;
  scope->timers_.ClearAll();
  // `close()` may be called more than once, but the owner is told only the first time. The running
  // script is not stopped here: it carries on until it returns or the owner calls Terminate.
  if (first) {
    scope->owner_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&WorkerThread::OnWorkerClosed, scope->owner_));
  }
}

// static
void WorkerGlobalScope::TimerCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [scope, repeats] = BoundData(info);
  // Returns 0 in place of an id when no timer was made, either because the first argument is not a
  // function or because the worker is closing.
  if (info.Length() < 1 || !info[0]->IsFunction() || scope->closing_) {
    info.GetReturnValue().Set(0);
    return;
  }
  int delay = 0;
  if (info.Length() > 1 && info[1]->IsNumber()) {
    // The fraction is cut off and negative delays become 0: 2.9 gives 2, and -5 gives 0. An
    // argument that is not a number leaves the delay at 0.
    delay = std::max(0, static_cast<int>(info[1].As<v8::Number>()->Value()));
  }
  const int id = scope->timers_.Set(
      scope->context(), info[0].As<v8::Function>(), delay, repeats != 0);
  info.GetReturnValue().Set(id);
}

// static
void WorkerGlobalScope::ClearTimerCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [scope, unused] = BoundData(info);
  // Serves both `clearTimeout` and `clearInterval`. The two kinds of timer take their ids from one
  // set, so either function can clear either kind.
  if (info.Length() > 0 && info[0]->IsInt32()) {
    scope->timers_.Clear(info[0].As<v8::Int32>()->Value());
  }
}

namespace {

// The counterpart of the `native` helper in InstallDedicatedGlobals, whose functions carry just
// the scope pointer. It must not be used in callbacks that carry the pair read by BoundData.
WorkerGlobalScope* ScopeOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<WorkerGlobalScope*>(
      info.Data().As<v8::External>()->Value());
}

}  // namespace

// static
void WorkerGlobalScope::ReportErrorCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScopeOf(info)->ReportException(
      info.Length() > 0 ? info[0]
                        : v8::Undefined(info.GetIsolate()).As<v8::Value>());
}

// static
void WorkerGlobalScope::NowCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  // Counts from started_ on the steady clock, so the value does not go backwards when the system's
  // time is changed.
  info.GetReturnValue().Set(
      std::chrono::duration<double, std::milli>(
          std::chrono::steady_clock::now() - scope->started_)
          .count());
}

// static
void WorkerGlobalScope::ImportScriptCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Loads and runs one script for `importScripts`. There are three outcomes for the caller: true
  // when it ran, false when it could not be loaded, and a pending exception when it did not
  // compile or threw.
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  // The text is not resolved against a base here, so the caller has to pass an absolute URL. A
  // relative one is not valid by itself and gives false.
  const GURL url(TextOf(isolate, info[0]));
  if (!url.is_valid() || scope->closing_) {
    info.GetReturnValue().Set(false);
    return;
  }
  // The owner loads it as it loaded the worker's script; the worker waits,
  // giving up when it is being ended.
  auto wait = std::make_shared<WorkerThread::ScriptWait>();
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnScriptRequest, scope->owner_, url, wait));
  while (!wait->done.TimedWait(kImportPoll)) {
    if (scope->terminating_->load()) {
      isolate->TerminateExecution();
      return;
    }
  }
  if (!wait->text) {
    info.GetReturnValue().Set(false);
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::ScriptOrigin origin(isolate, V8Text(isolate, url.spec()));
  v8::Local<v8::Script> script;
  // What the script throws goes to importScripts' caller.
  if (!v8::Script::Compile(context, V8Text(isolate, *wait->text), &origin)
           .ToLocal(&script) ||
      script->Run(context).IsEmpty()) {
    return;
  }
  info.GetReturnValue().Set(true);
}

// static
void WorkerGlobalScope::CacheCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* scope =
      static_cast<WorkerGlobalScope*>(info.Data().As<v8::External>()->Value());
  // Makes the cache calls look synchronous: the lambda posts the request and sleeps until the
  // owner has an answer, polling for the worker's end as a blocking import does. It returns false
  // when nobody answered or the worker is ending.
  AnswerCacheStorageCall(
      info, [scope](mojom::CacheStorageOp op, const std::string& cache,
                    const std::string& text, const std::string& body,
                    mojom::CacheStorageReply* reply) {
        auto wait = std::make_shared<WorkerThread::CacheWait>();
        scope->owner_runner_->PostTask(
            FROM_HERE,
            base::BindOnce(&WorkerThread::OnCacheRequest, scope->owner_, op,
                           cache, text, body, wait));
        while (!wait->done.TimedWait(kImportPoll)) {
          if (scope->terminating_->load()) {
            scope->isolate_->TerminateExecution();
            return false;
          }
        }
        *reply = std::move(wait->reply);
        return wait->answered;
      });
}

// static
void WorkerGlobalScope::FetchCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Starts a `fetch`. Of the arguments, 0 is the URL, 4 the function that hears the answer, 7 the
  // optional one for body pieces and 11 the optional one that supplies an upload;
  // ReadLoadArguments reads the rest into `params`.
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  FetchParams params;
  params.url =
      ResolvePageUrl(scope->params_.script_url, TextOf(isolate, info[0]));
  PageFetch::ReadLoadArguments(info, &params);
  const int id = scope->next_fetch_id_++;
  // The entry exists before the request is posted, and answers arrive as tasks on this same
  // thread, so none can come before the entry is filled in.
  PendingFetch& fetch = scope->fetches_[id];
  fetch.done.Reset(isolate, info[4].As<v8::Function>());
  info.GetReturnValue().Set(id);
  if (info.Length() > 11 && info[11]->IsFunction()) {
    fetch.pull.Reset(isolate, info[11].As<v8::Function>());
    params.stream_upload = true;
  }
  if (info.Length() > 7 && info[7]->IsFunction()) {
    // A non-empty `pieces` marks the fetch as streamed: it is answered by DidReceiveFetchHead,
    // DidReceiveFetchPiece and DidEndFetch. Without it DidFinishFetch gives the whole answer at
    // once.
    fetch.pieces.Reset(isolate, info[7].As<v8::Function>());
    scope->owner_runner_->PostTask(
        FROM_HERE, base::BindOnce(&WorkerThread::OnPieceFetchRequest,
                                  scope->owner_, id, std::move(params)));
    return;
  }
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnFetchRequest, scope->owner_,
                                id, std::move(params)));
}

// static
void WorkerGlobalScope::FetchResumeCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  auto found = scope->fetches_.find(id);
  // Covers a fetch that has ended or was cancelled, and one that is not streamed and so has no
  // pieces to ask for.
  if (found == scope->fetches_.end() || found->second.pieces.IsEmpty()) {
    return;
  }
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnFetchPieceRead, scope->owner_, id));
}

// static
void WorkerGlobalScope::FetchCancelCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  auto found = scope->fetches_.find(id);
  if (found == scope->fetches_.end() || found->second.pieces.IsEmpty()) {
    return;
  }
  // Erased before the owner is told: pieces already on their way then find no entry and are
  // dropped, so the script hears nothing after its cancel.
  scope->fetches_.erase(found);
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnFetchCancel, scope->owner_, id));
}

// static
void WorkerGlobalScope::FetchUploadCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  auto found = scope->fetches_.find(id);
  if (found == scope->fetches_.end() || found->second.pull.IsEmpty()) {
    return;
  }
  // There are three outcomes. For fetch 7, `upload(7, bytes)` sends a chunk, `upload(7)` ends the
  // body, and `upload(7, null, true)` reports that the stream failed.
  std::optional<std::string> chunk;
  const bool failed = info.Length() > 2 && info[2]->IsTrue();
  if (!failed && info.Length() > 1 && info[1]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    // A view of length zero still makes a chunk, as the optional then holds an empty string. It
    // does not end the upload; only a missing chunk does.
    chunk.emplace(view->ByteLength(), '\0');
    view->CopyContents(chunk->data(), chunk->size());
  }
  if (failed || !chunk) {
    // Nothing more is asked of the stream.
    found->second.pull.Reset();
  }
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnFetchUpload, scope->owner_, id,
                                std::move(chunk), failed));
}

// `pull` is empty once the script has ended or failed its upload, so a request for more that
// crossed with the end is ignored.
void WorkerGlobalScope::DidAskForUpload(int id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = fetches_.find(id);
  if (found == fetches_.end() || found->second.pull.IsEmpty() ||
      context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  // Taken into a local handle before the call, because the script may cancel the fetch while it
  // runs, and that erases the entry.
  v8::Local<v8::Function> pull = found->second.pull.Get(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  pull->Call(context, v8::Undefined(isolate_), 0, nullptr).IsEmpty();
}

// Gives the script the status and headers while the body is still on its way. The entry stays for
// the pieces unless the answer ends here. `done` is read first, as erasing the entry releases its
// handle.
void WorkerGlobalScope::DidReceiveFetchHead(int id, const FetchAnswer& answer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = fetches_.find(id);
  if (found == fetches_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> done = found->second.done.Get(isolate_);
  // A failed load, or an opaque answer without a body, ends here.
  if (!answer.error.empty() || answer.type == "opaque") {
    fetches_.erase(found);
  }
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  PageFetch::Answer(context, done, answer, /*with_body=*/false);
  if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
}

void WorkerGlobalScope::DidReceiveFetchPiece(int id, const std::string& piece) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = fetches_.find(id);
  if (found == fetches_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> pieces = found->second.pieces.Get(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate_, piece.size());
  // An empty piece copies nothing, as the buffer then may have no memory behind it. Otherwise the
  // bytes are copied, since `piece` dies with this task while the script may keep the array.
  if (!piece.empty()) {
    std::memcpy(buffer->Data(), piece.data(), piece.size());
  }
  v8::Local<v8::Value> argv[] = {v8::Uint8Array::New(buffer, 0, piece.size())};
  v8::TryCatch try_catch(isolate_);
  // The worker asks for the next piece (load.resume) once it has room.
  (void)pieces->Call(context, v8::Undefined(isolate_), 1, argv).IsEmpty();
}

void WorkerGlobalScope::DidEndFetch(int id, bool success) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = fetches_.find(id);
  if (found == fetches_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> pieces = found->second.pieces.Get(isolate_);
  // Nothing follows the end, so the entry goes before the call, and a late `resume` or `cancel`
  // from the script finds nothing to act on.
  fetches_.erase(found);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // The same function hears both pieces and the end: a Uint8Array is a piece, and null in its
  // place marks the end, with "network error" beside it when the load broke off.
  v8::Local<v8::Value> argv[] = {
      v8::Null(isolate_), V8Text(isolate_, success ? "" : "network error")};
  (void)pieces->Call(context, v8::Undefined(isolate_), 2, argv).IsEmpty();
}

// Finishes a load answered in one piece, for either of its two users. A plain `fetch` gets one
// call with the whole answer; an XMLHttpRequest gets the events "response", "data" and "done", in
// that order.
void WorkerGlobalScope::DidFinishFetch(int id, const FetchAnswer& answer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = fetches_.find(id);
  if (found == fetches_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> done = found->second.done.Get(isolate_);
  // Read before the entry is erased, which would leave `found` invalid. The request's own function
  // is kept a second time in request_events_, so its events can still be sent.
  const bool request = found->second.request;
  fetches_.erase(found);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  if (!request) {
    v8::TryCatch try_catch(isolate_);
    PageFetch::Answer(context, done, answer);
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      ReportException(try_catch.Exception());
    }
    return;
  }
  // A request hears its response, its body in one piece, and its end.
  if (!answer.error.empty()) {
    // A failed request hears only "done" with false, without a response before it. Its entries are
    // dropped after the event, not before, because EmitRequestEvent looks the function up by id.
    v8::Local<v8::Value> argv[] = {V8Text(isolate_, "done"),
                                   v8::False(isolate_)};
    EmitRequestEvent(id, 2, argv);
    requests_.erase(id);
    request_events_.erase(id);
    return;
  }
  v8::Local<v8::Array> lines = v8::Array::New(isolate_);
  uint32_t index = 0;
  for (const auto& [name, value] : answer.headers) {
    v8::Local<v8::Value> pair[] = {V8Text(isolate_, name),
                                   V8Text(isolate_, value)};
    lines->Set(context, index++, v8::Array::New(isolate_, pair, 2)).Check();
  }
  // The body is already complete, so loaded and total are the same number: a body of 10 bytes
  // gives the event ("data", 10, 10).
  const double size = static_cast<double>(answer.body.size());
  v8::Local<v8::Value> response[] = {
      V8Text(isolate_, "response"), v8::Integer::New(isolate_, answer.status),
      V8Text(isolate_, answer.status_text), lines,
      V8Text(isolate_, GURL(answer.url).GetWithoutRef().spec())};
  v8::Local<v8::Value> data[] = {V8Text(isolate_, "data"),
                                 v8::Number::New(isolate_, size),
                                 v8::Number::New(isolate_, size)};
  // False means that the script aborted the request while handling this event.
  // RequestAbortCallback has then erased its entries, and sending more events would revive a
  // request the script has given up.
  if (!EmitRequestEvent(id, 5, response)) {
    return;
  }
  // The body is there for the events from the first piece on.
  requests_[id] = answer.body;
  if (!EmitRequestEvent(id, 3, data)) {
    requests_.erase(id);
    return;
  }
  v8::Local<v8::Value> end[] = {V8Text(isolate_, "done"), v8::True(isolate_)};
  EmitRequestEvent(id, 2, end);
  // The body can be read through RequestBodyCallback up to and including the "done" event. After
  // that the copy is freed here, so the script's side has to take it in time.
  requests_.erase(id);
  request_events_.erase(id);
}

// A no-op in service workers, which never get set_on_line_, and in a worker that has called
// `close()`.
void WorkerGlobalScope::SetOnLine(bool online) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (set_on_line_.IsEmpty() || context_.IsEmpty() || closing_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {v8::Boolean::New(isolate_, online)};
  if (set_on_line_.Get(isolate_)
          ->Call(context, v8::Undefined(isolate_), 1, argv)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
}

void WorkerGlobalScope::AddResourceTiming(const ResourceTimingFacts& facts,
                                          const std::string& initiator_type) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (add_resource_timing_.IsEmpty() || context_.IsEmpty() || closing_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // The loader's times on the worker's own clock.
  const double now = std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - started_)
                         .count();
  // How far the loader's clock is ahead of the worker's `now()`. With ticks at 5000 ms and `now()`
  // at 200 the shift is 4800, so a load that began at tick 4900 began at 100 on the worker's
  // clock.
  const double shift =
      (base::TimeTicks::Now() - base::TimeTicks()).InMillisecondsF() - now;
  v8::Local<v8::Value> argv[] = {
      V8Text(isolate_, facts.url), V8Text(isolate_, initiator_type),
      ResourceTimingFactsToV8(context, facts, shift)};
  add_resource_timing_.Get(isolate_)
      ->Call(context, v8::Undefined(isolate_), 3, argv)
      .IsEmpty();
}

// The first value names the event, and it is passed on to the script along with the others as its
// arguments. An empty list has no name and is ignored.
void WorkerGlobalScope::DidReceiveSocketEvent(
    int id,
    const std::vector<SocketEventValue>& values) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = sockets_.find(id);
  if (found == sockets_.end() || context_.IsEmpty() || values.empty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  // Read before the entry may be erased below, since the function is still needed to deliver the
  // close itself.
  v8::Local<v8::Function> events = found->second.Get(isolate_);
  // The close is the socket's last event.
  if (values[0].text == "close") {
    sockets_.erase(found);
  }
  std::vector<v8::Local<v8::Value>> argv;
  for (const SocketEventValue& value : values) {
    switch (value.kind) {
      case SocketEventValue::Kind::kNumber:
        argv.push_back(v8::Number::New(isolate_, value.number));
        break;
      case SocketEventValue::Kind::kBoolean:
        // A boolean travels in the number field: 0 is false, anything else is true.
        argv.push_back(v8::Boolean::New(isolate_, value.number != 0));
        break;
      case SocketEventValue::Kind::kBytes: {
        v8::Local<v8::ArrayBuffer> bytes =
            v8::ArrayBuffer::New(isolate_, value.text.size());
        if (!value.text.empty()) {
          std::memcpy(bytes->GetBackingStore()->Data(), value.text.data(),
                      value.text.size());
        }
        argv.push_back(bytes);
        break;
      }
      case SocketEventValue::Kind::kText: {
        v8::Local<v8::String> text;
        // Fails when the text is longer than a V8 string can be. The event is then not delivered
        // at all, as the script would otherwise get arguments in the wrong places.
        if (!v8::String::NewFromUtf8(isolate_, value.text.data(),
                                     v8::NewStringType::kNormal,
                                     static_cast<int>(value.text.size()))
                 .ToLocal(&text)) {
          return;
        }
        argv.push_back(text);
        break;
      }
    }
  }
  v8::TryCatch try_catch(isolate_);
  if (events
          ->Call(context, v8::Undefined(isolate_),
                 static_cast<int>(argv.size()), argv.data())
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
}

// static
void WorkerGlobalScope::SocketParseCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  GURL url;
  // Returns a string when the URL is refused and an array of URL and origin when it is good, so
  // the script can tell the two apart by type.
  const std::string error = PageWebSockets::ParseSocketUrl(
      scope->params_.script_url,
      info.Length() > 0 ? TextOf(isolate, info[0]) : std::string(), &url);
  if (!error.empty()) {
    info.GetReturnValue().Set(V8Text(isolate, error));
    return;
  }
  v8::Local<v8::Value> parsed[] = {V8Text(isolate, url.spec()),
                                   V8Text(isolate, SerializedOriginOf(url))};
  info.GetReturnValue().Set(v8::Array::New(isolate, parsed, 2));
}

// static
void WorkerGlobalScope::SocketConnectCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 3 || !info[1]->IsArray() || !info[2]->IsFunction()) {
    return;
  }
  std::vector<std::string> protocols;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    // An item that cannot be read, for example because its getter throws, is left out, and the
    // rest of the list is still used.
    if (list->Get(context, i).ToLocal(&item)) {
      protocols.push_back(TextOf(isolate, item));
    }
  }
  const int id = scope->next_socket_id_++;
  // Kept before the open is posted, so the first event finds the function. The entry lasts until
  // the "close" event and not just until the script asks to close.
  scope->sockets_[id].Reset(isolate, info[2].As<v8::Function>());
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnSocketOpen, scope->owner_, id,
                     TextOf(isolate, info[0]), std::move(protocols)));
  info.GetReturnValue().Set(id);
}

// static
void WorkerGlobalScope::SocketSendCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  // Returns 0 for a socket that is not known, including one whose close event has already come;
  // nothing is posted for it.
  if (info.Length() < 2 || !info[0]->IsInt32() ||
      !scope->sockets_.count(info[0].As<v8::Int32>()->Value())) {
    info.GetReturnValue().Set(0);
    return;
  }
  std::string bytes;
  bool text = false;
  if (info[1]->IsArrayBuffer()) {
    std::shared_ptr<v8::BackingStore> store =
        info[1].As<v8::ArrayBuffer>()->GetBackingStore();
    bytes.assign(static_cast<const char*>(store->Data()), store->ByteLength());
  } else if (info[1]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    // Only the part the view covers is sent, not the whole buffer under it: a view of 4 bytes on a
    // buffer of 100 sends 4.
    bytes.resize(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
  } else {
    bytes = Utf8Of(isolate, info[1]);
    text = true;
  }
  // Read before `bytes` is moved into the task, as a moved string no longer has a dependable size.
  // The script gets this count back as the amount handed over.
  const double size = static_cast<double>(bytes.size());
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnSocketSend, scope->owner_,
                     info[0].As<v8::Int32>()->Value(), text, std::move(bytes)));
  info.GetReturnValue().Set(size);
}

// static
void WorkerGlobalScope::SocketCloseCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 3 || !info[0]->IsInt32() || !info[1]->IsUint32()) {
    return;
  }
  const uint32_t code = info[1].As<v8::Uint32>()->Value();
  std::string reason = Utf8Of(isolate, info[2]);
  // The first limit makes the cast to 16 bits below lossless. The second is the WebSocket
  // protocol's: a control frame holds at most 125 bytes, and the code takes 2 of them, which
  // leaves 123 for the reason.
  if (code > 0xffff || reason.size() > 123) {
    return;
  }
  scope->owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&WorkerThread::OnSocketClose, scope->owner_,
                     info[0].As<v8::Int32>()->Value(),
                     static_cast<uint16_t>(code), std::move(reason)));
}

// Calls the request's function and tells whether the request still exists afterwards, since the
// script may abort it from inside the event. The caller has to have a handle scope open and the
// context entered, as DidFinishFetch does.
bool WorkerGlobalScope::EmitRequestEvent(int id,
                                         int argc,
                                         v8::Local<v8::Value>* argv) {
  auto found = request_events_.find(id);
  if (found == request_events_.end()) {
    return false;
  }
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Function> events = found->second.Get(isolate_);
  v8::TryCatch try_catch(isolate_);
  if (events->Call(context, v8::Undefined(isolate_), argc, argv).IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    ReportException(try_catch.Exception());
  }
  return request_events_.count(id) > 0;
}

// static
void WorkerGlobalScope::RequestResolveCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  // Gives null for a URL that does not resolve to a valid one, and otherwise the absolute URL,
  // which is what RequestStartCallback expects later.
  const GURL url = info.Length() > 0 ? ResolvePageUrl(scope->params_.script_url,
                                                      TextOf(isolate, info[0]))
                                     : GURL();
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(V8Text(isolate, url.spec()));
}

// static
void WorkerGlobalScope::RequestStartCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  FetchParams params;
  // Not resolved against the script's URL here, unlike in FetchCallback: the text is taken as the
  // absolute one RequestResolveCallback gave.
  params.url = GURL(TextOf(isolate, info[0]));
  PageFetch::ReadLoadArguments(info, &params);
  // Cookies go to another origin only with `withCredentials`.
  params.mode = "cors";
  params.credentials =
      info.Length() > 5 && info[5]->IsTrue() ? "include" : "same-origin";
  // Text is sent as the bytes TextOf gives, and a buffer's bytes are copied, so the script may
  // change it after the call. Any other kind of value leaves the body as ReadLoadArguments set it.
  if (info[3]->IsString()) {
    const std::string text = TextOf(isolate, info[3]);
    params.body = std::vector<uint8_t>(text.begin(), text.end());
  } else if (info[3]->IsArrayBuffer()) {
    std::shared_ptr<v8::BackingStore> store =
        info[3].As<v8::ArrayBuffer>()->GetBackingStore();
    const auto* bytes = static_cast<const uint8_t*>(store->Data());
    params.body = std::vector<uint8_t>(bytes, bytes + store->ByteLength());
  }
  params.initiator_type = "xmlhttprequest";
  const int id = scope->next_fetch_id_++;
  PendingFetch& pending = scope->fetches_[id];
  pending.done.Reset(isolate, info[4].As<v8::Function>());
  // Makes DidFinishFetch answer with request events and not with a fetch answer. Ids come from the
  // same counter as those of `fetch`, so the two never share an entry in fetches_.
  pending.request = true;
  scope->request_events_[id].Reset(isolate, info[4].As<v8::Function>());
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnFetchRequest, scope->owner_,
                                id, std::move(params)));
  info.GetReturnValue().Set(id);
}

// static
void WorkerGlobalScope::RequestAbortCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  if (info.Length() > 0 && info[0]->IsInt32()) {
    const int id = info[0].As<v8::Int32>()->Value();
    // With the entries gone, an answer that is still on its way finds nothing in DidFinishFetch.
    // When the abort comes from inside an event, it is also what makes EmitRequestEvent return
    // false.
    scope->fetches_.erase(id);
    scope->requests_.erase(id);
    scope->request_events_.erase(id);
  }
}

// static
void WorkerGlobalScope::RequestBodyCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope = ScopeOf(info);
  // The body is there only from the "data" event to the end of "done". For any other moment or an
  // unknown id, the empty string below is used, which has to live until the call after it returns.
  auto found = info.Length() > 0 && info[0]->IsInt32()
                   ? scope->requests_.find(info[0].As<v8::Int32>()->Value())
                   : scope->requests_.end();
  const std::string empty;
  SetXmlHttpRequestBody(info,
                        found == scope->requests_.end() ? empty : found->second,
                        info.Length() > 1 && info[1]->IsTrue());
}

// PreloadRealmGlobalScope

// static
bool PreloadRealmGlobalScope::HasGlobalTemplate() {
  return g_realm_template_available;
}

// static
void PreloadRealmGlobalScope::SetGlobalTemplateAvailableForTesting(
    bool available) {
  g_realm_template_available = available;
}

// static
std::unique_ptr<PreloadRealmGlobalScope> PreloadRealmGlobalScope::Create(
    v8::Local<v8::Context> worker_context) {
  // Only a service worker's context can have such a realm. Null is an ordinary result here, so
  // callers have to check for it.
  if (!HasGlobalTemplate() || ExecutionContextKindOf(worker_context) !=
                                  ExecutionContextKind::kServiceWorker) {
    return nullptr;
  }
  v8::Isolate* isolate = worker_context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
  // The realm shares the worker's microtask queue, so promise reactions of the two contexts run in
  // one order. With the same security token, set next, V8 lets objects of one be used from the
  // other.
  v8::Local<v8::Context> context = v8::Context::New(
      isolate, nullptr, global, {}, {}, worker_context->GetMicrotaskQueue());
  context->SetSecurityToken(worker_context->GetSecurityToken());
  std::unique_ptr<PreloadRealmGlobalScope> realm(
      new PreloadRealmGlobalScope(isolate, context));
  // Comes after the realm object is made, as its address goes into the slot that From reads.
  // Detach clears that slot again.
  PrepareEngineSlots(context, ExecutionContextKind::kPreloadRealm, realm.get());
  return realm;
}

PreloadRealmGlobalScope::PreloadRealmGlobalScope(v8::Isolate* isolate,
                                                 v8::Local<v8::Context> context)
    : isolate_(isolate), context_(isolate, context) {}

PreloadRealmGlobalScope::~PreloadRealmGlobalScope() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Detach();
}

// static
PreloadRealmGlobalScope* PreloadRealmGlobalScope::From(
    v8::Local<v8::Context> context) {
  // The kind is checked before the cast because a worker's context keeps a different type in the
  // same slot. Null also comes back for a realm that has been detached.
  if (ExecutionContextKindOf(context) != ExecutionContextKind::kPreloadRealm) {
    return nullptr;
  }
  return static_cast<PreloadRealmGlobalScope*>(
      context->GetAlignedPointerFromEmbedderData(kGlobalScopeSlot));
}

v8::Local<v8::Context> PreloadRealmGlobalScope::context() const {
  return context_.Get(isolate_);
}

void PreloadRealmGlobalScope::CreateScriptState(const std::string& name) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  script_state_name_ = name;
  has_script_state_ = true;
}

// Cuts the realm loose from its context. It may run twice, from WillShutDown and again from the
// destructor: the empty context_ makes the second call return at once.
void PreloadRealmGlobalScope::Detach() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (context_.IsEmpty()) {
    return;
  }
  // Runs while the slot and context_ are still set, so the callback can still reach the realm
  // through its context. Moving it out means it runs at most once.
  if (detach_callback_) {
    std::move(detach_callback_).Run();
  }
  v8::HandleScope handle_scope(isolate_);
  // Script objects may keep the context alive after the realm is gone. A null slot makes From
  // return null for it and not a freed realm.
  context()->SetAlignedPointerInEmbedderData(kGlobalScopeSlot, nullptr);
  context_.Reset();
}

}  // namespace blink
