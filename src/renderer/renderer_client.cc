#include "src/renderer/renderer_client.h"

#include <node.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/script_eval_policy.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_code_generation.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_helpers_names.h"
#include "src/bridge/node_tracing_agent.h"
#include "src/bridge/node_uncaught_exception.h"
#include "src/browser/process_bindings.h"
#include "src/common/url_constants.h"
#include "src/extensions/app_extensions_renderer_client.h"
#include "src/renderer/renderer_names.h"
#include "src/renderer/script_context_observer.h"
#include "src/renderer/worker_node_runtime.h"

namespace vireo {
namespace {

// An exception that escaped a Node.js callback of a page (its timers, I/O
// and emitters run outside the engine's script runs) reaches the page as
// its uncaught errors do, and Node's async context is reset so the
// callback's scope closes cleanly: the page goes on.
void ReportNodeCallbackException(v8::Local<v8::Message> message,
                                 v8::Local<v8::Value> exception) {
  v8::Isolate* isolate = message->GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty()) {
    return;
  }
  ResetNodeAsyncContextAfterUncaught(context);
  if (blink::WebLocalFrame* frame =
          blink::WebLocalFrame::FrameForContext(context)) {
    frame->ReportUncaughtException(context, exception);
  }
}

constexpr char kConsoleName[] = "console";

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

template <typename T>
void InsertSorted(std::vector<T>& list, const T& item) {
  auto at = std::lower_bound(list.begin(), list.end(), item);
  if (at == list.end() || *at != item) {
    list.insert(at, item);
  }
}

// The environment's process object: the global's, or the hidden one of a
// page that lost Node.js's globals.
v8::Local<v8::Object> ProcessObject(v8::Local<v8::Context> context) {
  v8::Local<v8::Object> process;
  return GetProcessObject(context).ToLocal(&process) ? process
                                                     : v8::Local<v8::Object>();
}

// Whether a page's own scripts may see Node.js in `context`: always in a
// world of the runtime's own, in the main world only when the page asked
// for Node.js or is one of the runtime's own pages.
bool PageMaySeeNode(content::RenderFrame* render_frame,
                    v8::Local<v8::Context> context) {
  blink::WebLocalFrame* frame = render_frame->GetWebFrame();
  if (context != frame->MainWorldScriptContext()) {
    return true;
  }
  const GURL& url = frame->GetDocumentUrl();
  return content::GetEmbedderField(render_frame->GetWebPreferences(),
                                   renderer_names::kNodeIntegrationField) ||
         url.SchemeIs(renderer_names::kDevToolsScheme) ||
         url.SchemeIs(kRuntimeScheme);
}

// Takes Node.js's globals back off a main world whose page did not ask for
// them, once the preloads (which keep their own) have run, and gives the
// page the engine's fetch family again in place of Node.js's.
void HideNodeFromPage(v8::Local<v8::Context> context,
                      v8::Local<v8::Object> process) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  // The document events still reach the preloads' listeners.
  CHECK(global
            ->SetPrivate(context,
                         v8::Private::ForApi(
                             isolate, V8Text(isolate, kHiddenProcessKey)),
                         process)
            .FromMaybe(false));
  // A name a preload made permanent stays: the preload handed it to the
  // page on purpose.
  v8::TryCatch try_catch(isolate);
  for (const char* name : renderer_names::kNodeGlobalNames) {
    (void)global->Delete(context, V8Text(isolate, name)).IsNothing();
  }
  for (const char* name : renderer_names::kKeptGlobalNames) {
    const std::string kept =
        std::string(renderer_names::kKeptGlobalPrefix) + name;
    v8::Local<v8::Value> value;
    if (!global->Get(context, V8Text(isolate, kept)).ToLocal(&value)) {
      continue;
    }
    if (value->IsUndefined()) {
      (void)global->Delete(context, V8Text(isolate, name)).IsNothing();
      continue;
    }
    (void)global
        ->DefineOwnProperty(context, V8Text(isolate, name), value, v8::DontEnum)
        .IsNothing();
  }
}

// Whether Node.js's module loader answers `import()` in Node context
// `context` of a frame: under context isolation only in the runtime's own
// world; otherwise for Node.js's own scripts, the page's going to the
// engine.
bool ChooseNodeForImport(v8::Local<v8::Context> context, bool node_script) {
  blink::WebLocalFrame* frame = blink::WebLocalFrame::FrameForContext(context);
  content::RenderFrame* render_frame =
      frame ? content::RenderFrame::FromWebFrame(frame) : nullptr;
  if (!render_frame) {
    return true;
  }
  if (UsesContextIsolation(render_frame)) {
    return blink::WebLocalFrame::WorldIdOfContext(context) ==
           renderer_names::kRuntimeWorldId;
  }
  return node_script;
}

}  // namespace

bool ShouldLoadNode(content::RenderFrame* render_frame) {
  const GURL& url = render_frame->GetWebFrame()->GetDocumentUrl();
  const bool qualifies = url.SchemeIs(renderer_names::kDevToolsScheme) ||
                         render_frame->IsMainFrame() ||
                         url.SchemeIs(kRuntimeScheme) ||
                         AllowsRuntimeInSubFrames(render_frame);
  return qualifies && !IsNodeOptOutFrameElement(render_frame);
}

void AddRendererProcessFields(CommonRendererClient* client,
                              v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              content::RenderFrame* render_frame) {
  v8::Isolate* isolate = context->GetIsolate();
  auto define = [&](const char* key, v8::Local<v8::Value> value) {
    CHECK(process
              ->DefineOwnProperty(context, V8Text(isolate, key), value,
                                  v8::ReadOnly)
              .FromMaybe(false));
  };
  define(renderer_names::kIsMainFrameField,
         v8::Boolean::New(isolate, render_frame->IsMainFrame()));
  define(renderer_names::kContextIsolatedField,
         v8::Boolean::New(isolate, UsesContextIsolation(render_frame)));
  define(renderer_names::kContextIdField,
         V8Text(isolate, client->NextContextId()));
}

RendererClient::RendererClient()
    : node_host_(NodeRuntimeHost::Create(NodeRuntimeKind::kRenderer)),
      process_bindings_(std::make_unique<ProcessBindings>(node_host_->loop())) {
  set_extension_clients_maker(&MakeAppExtensionClients);
}

RendererClient::~RendererClient() {
  node_frames_.clear();
  node_host_->ClearEnvironment();
  while (!environments_.empty()) {
    environments_.pop_back();
  }
  process_bindings_.reset();
  node_host_.reset();
}

void RendererClient::RenderFrameCreated(content::RenderFrame* render_frame) {
  new ScriptContextObserver(render_frame, this);
  CommonRendererClient::RenderFrameCreated(render_frame);
}

bool RendererClient::HasNodeFrame(content::RenderFrame* render_frame) const {
  return std::binary_search(node_frames_.begin(), node_frames_.end(),
                            render_frame);
}

void RendererClient::DidCreateScriptContext(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    content::RenderFrame* render_frame) {
  if (!ShouldLoadNode(render_frame)) {
    return;
  }
  InsertSorted(node_frames_, render_frame);
  if (!node_initialised_) {
    node_initialised_ = true;
    node_host_->StartProcessWide(isolate, context);
    node_host_->StartLoopWatcher();
    isolate->AddMessageListenerWithErrorLevel(&ReportNodeCallbackException,
                                              v8::Isolate::kMessageError);
    // A page policy's refusal of eval leaves Node's contexts their own rule.
    blink::SetEvalFallback(&NodeCodeGenerationFromStrings);
  }
  // The engine's console outlives Node.js's start-up, which puts a writer
  // of standard output in its place: the page's and its preloads' messages
  // go to the page's contents, as a browser's do.
  v8::Local<v8::Value> engine_console;
  {
    v8::TryCatch try_catch(isolate);
    if (!context->Global()
             ->Get(context, V8Text(isolate, kConsoleName))
             .ToLocal(&engine_console)) {
      engine_console.Clear();
    }
  }
  EnsureNodeTracingAgent();
  CHECK(node::InitializeContext(context).FromMaybe(false))
      << "Node.js could not prepare a page context";

  IsolateHost* host = isolate_host();
  SharedNodeEnvironment environment = node_host_->SetUpEnvironmentFromArgv(
      isolate, context, host->node_platform(), host->young_generation_limit());
  if (!engine_console.IsEmpty() && engine_console->IsObject()) {
    v8::TryCatch try_catch(isolate);
    (void)context->Global()
        ->Set(context, V8Text(isolate, kConsoleName), engine_console)
        .IsNothing();
  }

  // The engine's fetch family stays reachable after Node.js's own.
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : renderer_names::kKeptGlobalNames) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    if (!global->Get(context, V8Text(isolate, name)).ToLocal(&value)) {
      continue;
    }
    const std::string kept =
        std::string(renderer_names::kKeptGlobalPrefix) + name;
    CHECK(global->Set(context, V8Text(isolate, kept), value).FromMaybe(false));
  }

  InsertSorted(environments_, environment);
  v8::Local<v8::Object> process = ProcessObject(context);
  CHECK(!process.IsEmpty());
  {
    v8::Context::Scope context_scope(context);
    process_bindings_->AttachToProcessObject(isolate, process);
    AddRendererProcessFields(this, context, process, render_frame);
  }
  NodeRuntimeHost::SetNodeImportChooser(&ChooseNodeForImport);
  NodeRuntimeHost::BootEnvironment(environment);
  if (!PageMaySeeNode(render_frame, context)) {
    v8::Context::Scope context_scope(context);
    HideNodeFromPage(context, process);
  }
  if (!node_host_->environment()) {
    node_host_->SetEnvironment(environment);
    node_host_->BeginLoopPumping();
  }
}

void RendererClient::WillReleaseScriptContext(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    content::RenderFrame* render_frame) {
  auto frame =
      std::lower_bound(node_frames_.begin(), node_frames_.end(), render_frame);
  if (frame == node_frames_.end() || *frame != render_frame) {
    return;
  }
  node_frames_.erase(frame);
  node::Environment* environment = node::GetCurrentEnvironment(context);
  auto found = std::find_if(
      environments_.begin(), environments_.end(),
      [&](const SharedNodeEnvironment& e) { return e.get() == environment; });
  if (!environment || found == environments_.end()) {
    return;
  }
  {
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
    environments_.erase(found);
  }
  process_bindings_->ForgetEnvironment(environment);
}

void RendererClient::WorkerScriptReadyForEvaluation(
    v8::Local<v8::Context> context) {
  WorkerNodeRuntime::OnWorkerScriptReady(context);
}

void RendererClient::WillDestroyWorkerContext(v8::Local<v8::Context> context) {
  WorkerNodeRuntime::OnWorkerContextWillBeDestroyed(context);
}

void RendererClient::RunScriptsAtDocumentStart(
    content::RenderFrame* render_frame) {
  CommonRendererClient::RunScriptsAtDocumentStart(render_frame);
  EmitDocumentEvent(render_frame, renderer_names::kDocumentStartEvent);
}

void RendererClient::RunScriptsAtDocumentEnd(
    content::RenderFrame* render_frame) {
  CommonRendererClient::RunScriptsAtDocumentEnd(render_frame);
  EmitDocumentEvent(render_frame, renderer_names::kDocumentEndEvent);
}

void RendererClient::EmitDocumentEvent(content::RenderFrame* render_frame,
                                       const char* name) {
  if (!HasNodeFrame(render_frame)) {
    return;
  }
  blink::WebLocalFrame* frame = render_frame->GetWebFrame();
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetRuntimeScriptContext(frame);
  if (context.IsEmpty()) {
    return;
  }
  node::Environment* environment = node::GetCurrentEnvironment(context);
  if (!environment || std::none_of(environments_.begin(), environments_.end(),
                                   [&](const SharedNodeEnvironment& e) {
                                     return e.get() == environment;
                                   })) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> process = ProcessObject(context);
  if (!process.IsEmpty()) {
    EmitSimpleEvent(isolate, process, name);
  }
}

}  // namespace vireo
