/*
 * Runs the sandboxed preload bundle in a frame's script context and then tells it about the
 * frame's life. A ScriptContextObserver made for each frame reports contexts;
 * DidCreateScriptContext builds the binding object, runs the bundle and sends the ready event.
 * Later events go through InvokeHiddenEmitter, which looks up a function stored under a private
 * key on the context's global. `preloaded_frames_` ties the two halves together: document and exit
 * events are sent just for frames recorded there when their context was set up.
 */
#include "src/renderer/sandboxed_renderer_client.h"

#include <unistd.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <chrono>
#include <limits>
#include <string>

#include "platform/base/command_line.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/script_bundles.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/process_bindings.h"
#include "src/extensions/app_extensions_renderer_client.h"
#include "src/renderer/preload_binding.h"
#include "src/renderer/renderer_client.h"
#include "src/renderer/renderer_names.h"
#include "src/renderer/script_context_observer.h"

namespace vireo {
namespace {

// The length is passed along, so `text` needs no terminating null. ToLocalChecked ends the process
// if V8 cannot make the string, so keep this to short texts such as names.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// ForApi gives the same key for the same name throughout the isolate, so the name alone links this
// lookup to whoever stored the value.
v8::Local<v8::Private> HiddenKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, V8Text(isolate, name));
}

}  // namespace

void InvokeHiddenEmitter(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         const char* name) {
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> emitter;
  // A private member that was never set reads as undefined and does not fail, so the IsFunction
  // test is what covers a context without an emitter.
  if (!context->Global()
           ->GetPrivate(context,
                        HiddenKey(isolate, renderer_names::kHiddenEmitterKey))
           .ToLocal(&emitter) ||
      !emitter->IsFunction()) {
    return;
  }
  // Catches what the emitter throws and drops it on return; without it the exception would stay
  // pending in the code that sent the event.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {V8Text(isolate, name)};
  // A listener's throw is the page's own failure.
  (void)emitter.As<v8::Function>()->Call(context, emitter, 1, argv).IsEmpty();
}

SandboxedRendererClient::SandboxedRendererClient()
    : process_metrics_(std::make_unique<ProcessCpuMetrics>()) {
  NodeRuntimeHost::RegisterNativeModules();
  set_extension_clients_maker(&MakeAppExtensionClients);
}

// Defined here and not in the header, where ProcessCpuMetrics is merely declared: destroying the
// unique_ptr needs the complete type.
SandboxedRendererClient::~SandboxedRendererClient() {
  preloaded_frames_.clear();
  process_metrics_.reset();
}

void SandboxedRendererClient::RenderFrameCreated(
    content::RenderFrame* render_frame) {
  // No pointer is kept: the observer is attached to the frame, and calls back into this client
  // when contexts come and go.
  new ScriptContextObserver(render_frame, this);
  CommonRendererClient::RenderFrameCreated(render_frame);
}

void SandboxedRendererClient::SetUpPreloadBindings(
    v8::Local<v8::Object> binding,
    v8::Local<v8::Context> context,
    content::RenderFrame* render_frame) {
  v8::Isolate* isolate = context->GetIsolate();
  // The metrics go in as a raw pointer and stay owned by this client. The returned process object
  // is the one the fields below are added to.
  v8::Local<v8::Object> process =
      AddPreloadBindingMembers(binding, context, process_metrics_.get());
  AddRendererProcessFields(this, context, process, render_frame);
  // Read-only, so a plain assignment from script cannot change the process type.
  process
      ->DefineOwnProperty(context, V8Text(isolate, renderer_names::kTypeKey),
                          V8Text(isolate, renderer_names::kRendererKind),
                          v8::ReadOnly)
      .FromMaybe(false);
}

void SandboxedRendererClient::DidCreateScriptContext(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    content::RenderFrame* render_frame) {
  // No Node.js is loaded here; the shared check decides which frames get the preload bundle
  // instead.
  if (!ShouldLoadNode(render_frame)) {
    return;
  }
  // Recorded before the bundle runs, so a frame counts as preloaded even if its bundle throws, and
  // still gets its later events.
  preloaded_frames_.insert(render_frame);
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> binding = v8::Object::New(isolate);
  SetUpPreloadBindings(binding, context, render_frame);
  std::vector<v8::Local<v8::String>> parameters = {
      V8Text(isolate, renderer_names::kPreloadBindingParameter)};
  std::vector<v8::Local<v8::Value>> arguments = {binding};
  // A bundle that threw is logged; the ready event still follows.
  (void)RunBootstrapFunction(isolate, context, kSandboxedRendererBundleId,
                             parameters, arguments)
      .IsEmpty();
  InvokeHiddenEmitter(isolate, context, renderer_names::kPreloadReadyEvent);
}

void SandboxedRendererClient::WillReleaseScriptContext(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    content::RenderFrame* render_frame) {
  // `erase` returns 0 for a frame that was not recorded, which gets no exit event. Removing the
  // entry also stops document events until a new context is set up, and keeps no pointer to a
  // frame that may go away.
  if (preloaded_frames_.erase(render_frame) == 0) {
    return;
  }
  InvokeHiddenEmitter(isolate, context, renderer_names::kExitEvent);
}

void SandboxedRendererClient::RunScriptsAtDocumentStart(
    content::RenderFrame* render_frame) {
  // The shared client's document-start work comes first, so listeners of the event run after it.
  CommonRendererClient::RunScriptsAtDocumentStart(render_frame);
  EmitDocumentEvent(render_frame, renderer_names::kDocumentStartEvent);
}

void SandboxedRendererClient::RunScriptsAtDocumentEnd(
    content::RenderFrame* render_frame) {
  CommonRendererClient::RunScriptsAtDocumentEnd(render_frame);
  EmitDocumentEvent(render_frame, renderer_names::kDocumentEndEvent);
}

void SandboxedRendererClient::EmitDocumentEvent(
    content::RenderFrame* render_frame,
    const char* name) {
  if (!preloaded_frames_.count(render_frame)) {
    return;
  }
  blink::WebLocalFrame* frame = render_frame->GetWebFrame();
  // Handles made below need a scope of their own, as this is reached from frame callbacks and not
  // from a script call.
  v8::HandleScope handle_scope(frame->isolate());
  v8::Local<v8::Context> context = GetRuntimeScriptContext(frame);
  if (!context.IsEmpty()) {
    InvokeHiddenEmitter(frame->isolate(), context, name);
  }
}

}  // namespace vireo
