/*
 * Runs Node.js inside a worker thread, from the moment the worker's context is ready until just
 * before it is destroyed. The two static hooks ask ShouldLoadNode first; OnWorkerScriptReady then
 * creates the thread's runtime and starts it, and OnWorkerContextWillBeDestroyed looks it up and
 * has it tear itself down. The thread-local slot is the only link between the two hooks, so both
 * must run on the worker's thread. Start-up and shutdown each follow a fixed order, because the
 * environment, the process bindings and the loop depend on one another.
 */
#include "src/renderer/worker_node_runtime.h"

#include <node.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <string>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/gin/isolate_holder.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_tracing_agent.h"
#include "src/bridge/node_uncaught_exception.h"
#include "src/browser/process_bindings.h"
#include "src/common/renderer_switches.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

// As for pages: an exception that escaped a Node.js callback of the worker
// reaches the worker's error reporting, and Node's async context is reset.
void ReportNodeCallbackException(v8::Local<v8::Message> message,
                                 v8::Local<v8::Value> exception) {
  // The listener is added to the whole isolate, so it finds the worker through the context current
  // at the time. With no context there is nothing to report to, and with no worker scope only the
  // async context is reset.
  v8::Isolate* isolate = message->GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty()) {
    return;
  }
  ResetNodeAsyncContextAfterUncaught(context);
  if (blink::WorkerGlobalScope* scope =
          blink::WorkerGlobalScope::From(context)) {
    scope->ReportException(exception);
  }
}

// Each thread sees its own pointer. It owns the runtime by plain new and delete, and the
// destructor sets it back to null.
thread_local WorkerNodeRuntime* g_current_runtime = nullptr;

// The length is passed along because a string_view need not end in a null character.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Gives an empty handle when the global has no "process" object or reading it throws, so callers
// must test the result.
v8::Local<v8::Object> ProcessObject(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, V8Text(context->GetIsolate(), "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return {};
  }
  return process.As<v8::Object>();
}

// The worker's own globals that Node.js may replace, kept under second
// names first.
constexpr char kConsoleName[] = "console";

void KeepWorkerGlobals(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : renderer_names::kKeptWorkerGlobalNames) {
    v8::Local<v8::Value> value;
    // A global that cannot be read is kept as undefined, so the second name exists either way.
    if (!global->Get(context, V8Text(isolate, name)).ToLocal(&value)) {
      value = v8::Undefined(isolate);
    }
    const std::string kept =
        std::string(renderer_names::kKeptGlobalPrefix) + name;
    CHECK(global->Set(context, V8Text(isolate, kept), value).FromMaybe(false))
        << "a worker global could not be kept";
  }
}

}  // namespace

// static
WorkerNodeRuntime* WorkerNodeRuntime::Current() {
  return g_current_runtime;
}

// static
WorkerNodeRuntime* WorkerNodeRuntime::Create() {
  // The old runtime goes first: its destructor clears the slot, which is then filled again.
  // Deleting null does nothing.
  delete g_current_runtime;
  g_current_runtime = new WorkerNodeRuntime();
  return g_current_runtime;
}

// The bindings take the host's loop, so the host must be built first; the order of the members in
// the class ensures that.
WorkerNodeRuntime::WorkerNodeRuntime()
    : node_host_(NodeRuntimeHost::Create(NodeRuntimeKind::kWorker)),
      process_bindings_(std::make_unique<ProcessBindings>(node_host_->loop())) {
}

WorkerNodeRuntime::~WorkerNodeRuntime() {
  // The host drops its reference to the environment before the vector drops the others. The
  // bindings go before the host because they were built on its loop.
  node_host_->ClearEnvironment();
  environments_.clear();
  process_bindings_.reset();
  node_host_.reset();
  if (g_current_runtime == this) {
    g_current_runtime = nullptr;
  }
}

// static
bool WorkerNodeRuntime::ShouldLoadNode(v8::Local<v8::Context> context) {
  const blink::ExecutionContextKind kind =
      blink::ExecutionContextKindOf(context);
  if (kind == blink::ExecutionContextKind::kServiceWorker ||
      kind == blink::ExecutionContextKind::kSharedWorker ||
      blink::IsMainThreadWorkletContext(context)) {
    return false;
  }
  // Node.js starts process-wide with the first page context that gets it.
  return base::CommandLine::ForCurrentProcess()->HasSwitch(
             switches::kNodeIntegrationInWorker) &&
         NodeRuntimeHost::IsNodeProcessWideStarted();
}

// static
void WorkerNodeRuntime::OnWorkerScriptReady(v8::Local<v8::Context> context) {
  // A second call on the same thread finds a runtime and does nothing, so Node.js is not started
  // twice in one worker.
  if (ShouldLoadNode(context) && !Current()) {
    Create()->ContextCreated(context);
  }
}

// static
void WorkerNodeRuntime::OnWorkerContextWillBeDestroyed(
    v8::Local<v8::Context> context) {
  if (!ShouldLoadNode(context)) {
    return;
  }
  if (WorkerNodeRuntime* runtime = Current()) {
    runtime->ContextWillBeDestroyed(context);
  }
}

void WorkerNodeRuntime::ContextCreated(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Keeps queued promise callbacks from running in the middle of start-up, when a call into script
  // returns.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  node_host_->StartLoopWatcher();
  isolate->AddMessageListenerWithErrorLevel(&ReportNodeCallbackException,
                                            v8::Isolate::kMessageError);
  // The engine's console outlives Node.js's start-up, which puts a writer
  // of standard output in its place: the worker's messages go to its page.
  v8::Local<v8::Value> engine_console;
  {
    // A throwing "console" getter must not leave an exception pending for the calls below; the
    // handle is then left empty and nothing is put back.
    v8::TryCatch try_catch(isolate);
    if (!context->Global()
             ->Get(context, V8Text(isolate, kConsoleName))
             .ToLocal(&engine_console)) {
      engine_console.Clear();
    }
  }
  EnsureNodeTracingAgent();
  CHECK(node::InitializeContext(context).FromMaybe(false))
      << "Node.js could not prepare a worker context";
  SharedNodeEnvironment environment = node_host_->SetUpEnvironmentFromArgv(
      isolate, context, blink::GetWorkerScriptPlatform(),
      gin::IsolateHolder::DefaultCreateParams()
          .constraints.max_young_generation_size_in_bytes());
  // Put back before KeepWorkerGlobals reads the globals, so that it sees the engine's console and
  // not the one from Node.js.
  if (!engine_console.IsEmpty() && engine_console->IsObject()) {
    v8::TryCatch try_catch(isolate);
    (void)context->Global()
        ->Set(context, V8Text(isolate, kConsoleName), engine_console)
        .IsNothing();
  }
  KeepWorkerGlobals(context);
  v8::Local<v8::Object> process = ProcessObject(context);
  CHECK(!process.IsEmpty());
  // Attached before the environment boots, so that code run during the boot already finds the
  // bindings on the process object.
  process_bindings_->AttachToProcessObject(isolate, process);
  NodeRuntimeHost::BootEnvironment(environment);
  // The host is given its environment before the loop is pumped, since callbacks from the loop
  // belong to that environment.
  node_host_->SetEnvironment(environment);
  node_host_->BeginLoopPumping();
  // Finds the first entry not below the new one. With entries at addresses 10 and 30, adding 20
  // stops at 30 and inserts before it, while adding 30 again finds an equal entry and inserts
  // nothing.
  auto at =
      std::lower_bound(environments_.begin(), environments_.end(), environment);
  if (at == environments_.end() || *at != environment) {
    environments_.insert(at, environment);
  }
}

void WorkerNodeRuntime::ContextWillBeDestroyed(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  node::Environment* environment = node::GetCurrentEnvironment(context);
  // The exit event goes out while the environment is still whole, so that its listeners can run. A
  // context without an environment skips this.
  if (environment) {
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Object> process = ProcessObject(context);
    if (!process.IsEmpty()) {
      EmitSimpleEvent(isolate, process, renderer_names::kExitEvent);
    }
  }
  if (node_host_->environment() == environment) {
    node_host_->ClearEnvironment();
  }
  {
    ExplicitMicrotasksPolicyScope microtasks_policy(isolate);
    // A linear search, because there is only a raw pointer to compare with the shared handles. The
    // microtask policy scope spans the erase, which may drop the last reference and so run the
    // environment's clean-up.
    auto found = std::find_if(
        environments_.begin(), environments_.end(),
        [&](const SharedNodeEnvironment& e) { return e.get() == environment; });
    if (found != environments_.end()) {
      environments_.erase(found);
    }
  }
  if (environment) {
    process_bindings_->ForgetEnvironment(environment);
  }
  // The destructor releases the rest and clears the thread's slot. No member may be touched after
  // this, and the runtime must have come from new, as in Create.
  delete this;
}

}  // namespace vireo
