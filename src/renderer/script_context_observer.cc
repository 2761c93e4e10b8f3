/*
 * Decides which of a frame's script contexts the renderer client hears about, and starts the
 * isolated runtime world beside the main one. Creation of the main context triggers the runtime
 * world, whose own creation comes back through DidCreateScriptContext; guest support is then
 * installed in the main world. Contexts on an initial empty document may be put off:
 * `creation_deferred_` remembers that until DidClearWindowObject sees the real document. The order
 * matters, since guest support copies state out of a runtime context that must already exist.
 */
#include "src/renderer/script_context_observer.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <vector>

#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/network/url/origin.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/script_bundles.h"
#include "src/renderer/common_renderer_client.h"
#include "src/renderer/renderer_names.h"
#include "src/renderer/world_bridge.h"

namespace vireo {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

// (object, function): runs `function` in the context `object` was made in,
// with a null receiver and no arguments, when that context is a frame's.
void CallFunctionInCreationContextOf(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Wrong arguments are ignored without a throw, and the caller gets undefined.
  if (info.Length() < 2 || !info[0]->IsObject() || !info[1]->IsFunction()) {
    return;
  }
  v8::Local<v8::Object> object = info[0].As<v8::Object>();
  v8::Local<v8::Context> context;
  // An object can lack a creation context, and one that has it may belong to no frame; both end
  // the call before `function` runs.
  if (!object->GetCreationContext().ToLocal(&context) ||
      !GetRenderFrameForObject(isolate, object)) {
    return;
  }
  v8::Context::Scope context_scope(context);
  // Promise jobs queued by `function` are not run when this scope closes; they wait for a later
  // checkpoint.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  // The result is dropped; a throw reaches the caller.
  v8::Local<v8::Value> result;
  if (!info[1]
           .As<v8::Function>()
           ->Call(context, v8::Null(isolate), 0, nullptr)
           .ToLocal(&result)) {
    return;
  }
}

// (element): keeps the runtime out of the frame `element` holds.
void SetNoRuntime(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsObject()) {
    return;
  }
  // A private key does not show up among the element's properties in page script, while native
  // code that builds the key from the same name can read the flag.
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate, V8Text(isolate, renderer_names::kNodeOptOutKey));
  info[0]
      .As<v8::Object>()
      ->SetPrivate(isolate->GetCurrentContext(), key, v8::True(isolate))
      .FromMaybe(false);
}

}  // namespace

ScriptContextObserver::ScriptContextObserver(content::RenderFrame* render_frame,
                                             CommonRendererClient* client)
    : content::RenderFrameObserver(render_frame), client_(client) {}

ScriptContextObserver::~ScriptContextObserver() = default;

// With context isolation on, a main frame qualifies at once, while a subframe also needs the
// runtime allowed in subframes. A subframe without that permission gives false, and its main world
// is then treated as the reported one.
bool ScriptContextObserver::ServesRuntimeWorld() {
  return UsesContextIsolation(render_frame()) &&
         (render_frame()->IsMainFrame() ||
          AllowsRuntimeInSubFrames(render_frame()));
}

// Picks one world per frame, so the client is not told twice for one document. With a runtime
// world, id 999 is reported and the main world is not; without one, the main world is.
bool ScriptContextObserver::ReportsWorldToClient(int world_id) {
  if (ServesRuntimeWorld()) {
    return world_id == renderer_names::kRuntimeWorldId;
  }
  return world_id == blink::kMainWorldId;
}

bool ScriptContextObserver::DefersCreation() {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  // Windows a page opened and empty iframes start on one.
  if (!frame->IsOnInitialEmptyDocument()) {
    return false;
  }
  // The document's URL (about:blank) has an opaque origin, never the
  // inherited one it runs with: the runtime waits for the real document.
  const url::Origin origin = url::Origin::Create(frame->GetDocumentUrl());
  return origin.opaque() || origin.Serialize() != frame->SecurityOriginText();
}

void ScriptContextObserver::DidCreateScriptContext(
    v8::Local<v8::Context> context,
    int world_id) {
  // Applies to whichever world is being created: nothing is reported or started, and just the flag
  // remains for DidClearWindowObject.
  if (DefersCreation()) {
    creation_deferred_ = true;
    return;
  }
  // Cleared before the client is called, so DidClearWindowObject can tell that the report has been
  // made.
  creation_deferred_ = false;
  {
    // Promise jobs queued while the client sets up its context do not run as this scope closes.
    // The inner block ends the scope before the runtime world is started.
    v8::MicrotasksScope microtasks(context->GetIsolate(),
                                   context->GetMicrotaskQueue(),
                                   v8::MicrotasksScope::kDoNotRunMicrotasks);
    if (ReportsWorldToClient(world_id)) {
      client_->DidCreateScriptContext(context->GetIsolate(), context,
                                      render_frame());
    }
  }
  // The main-world test also stops recursion: StartRuntimeWorld re-enters this method with id 999,
  // which reports to the client above and skips this branch.
  if (world_id == blink::kMainWorldId && ServesRuntimeWorld()) {
    StartRuntimeWorld();
    // Must follow StartRuntimeWorld, because CarryGuestSupportState reads from the runtime
    // context's global.
    if (!IsNodeOptOutFrameElement(render_frame())) {
      SetUpGuestSupport(context->GetIsolate(), context);
    }
  }
}

void ScriptContextObserver::WillReleaseScriptContext(
    v8::Local<v8::Context> context,
    int world_id) {
  // Deferral is not considered here, so a client can hear of a release without a matching
  // creation. SandboxedRendererClient copes by checking its set of preloaded frames first.
  if (ReportsWorldToClient(world_id)) {
    client_->WillReleaseScriptContext(context->GetIsolate(), context,
                                      render_frame());
  }
}

void ScriptContextObserver::DidClearWindowObject() {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  if (creation_deferred_ && !frame->IsOnInitialEmptyDocument()) {
    v8::HandleScope handle_scope(frame->isolate());
    // Making the context anew reports it itself; one kept from the early
    // document is reported here.
    v8::Local<v8::Context> context = frame->MainWorldScriptContext();
    // The flag is tested again because fetching the context may have created it, which re-enters
    // DidCreateScriptContext and clears the flag. Without the second test that context would be
    // reported twice.
    if (creation_deferred_ && !context.IsEmpty()) {
      DidCreateScriptContext(context, blink::kMainWorldId);
    }
  }
  // A page without scripts still gets its runtime context.
  frame->ExecuteScript(renderer_names::kNoEffectScript);
}

void ScriptContextObserver::StartRuntimeWorld() {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  // Set before the script below runs, since running it creates the context, which should find its
  // URL and name in place.
  frame->SetIsolatedWorldInfo(
      renderer_names::kRuntimeWorldId,
      {frame->GetDocumentUrl(), renderer_names::kRuntimeWorldName});
  // Reported back re-entrantly, with world id 999.
  frame->ExecuteScriptInIsolatedWorld(renderer_names::kRuntimeWorldId,
                                      renderer_names::kNoEffectScript);
}

void ScriptContextObserver::SetUpGuestSupport(
    v8::Isolate* isolate,
    v8::Local<v8::Context> main_world) {
  if (!content::GetEmbedderField(render_frame()->GetWebPreferences(),
                                 renderer_names::kGuestFrameSupportField)) {
    return;
  }
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(main_world);
  v8::Local<v8::Object> support = v8::Object::New(isolate);
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {renderer_names::kCallInCreationContextMethod,
       &CallFunctionInCreationContextOf},
      {renderer_names::kSetNoRuntimeMethod, &SetNoRuntime},
  };
  for (const auto& [name, callback] : methods) {
    v8::Local<v8::Function> function;
    // A failure returns before the bundle runs, so the script never receives a half-filled object.
    if (!v8::Function::New(main_world, callback).ToLocal(&function) ||
        !support->Set(main_world, V8Text(isolate, name), function)
             .FromMaybe(false)) {
      return;
    }
  }
  // Filled in before the bundle gets `support`. The state is optional: when it cannot be carried,
  // the bundle still runs with the two methods alone.
  CarryGuestSupportState(isolate, main_world, support);
  RunBootstrapFunction(isolate, main_world, kIsolatedWorldBundleId,
                       {V8Text(isolate, renderer_names::kGuestHelperParameter)},
                       {support});
}

void ScriptContextObserver::CarryGuestSupportState(
    v8::Isolate* isolate,
    v8::Local<v8::Context> main_world,
    v8::Local<v8::Object> support) {
  v8::Local<v8::Context> runtime =
      GetRuntimeScriptContext(render_frame()->GetWebFrame());
  if (runtime.IsEmpty()) {
    return;
  }
  v8::Local<v8::Object> global = runtime->Global();
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate, V8Text(isolate, renderer_names::kGuestSupportStateKey));
  v8::Local<v8::Value> state;
  {
    v8::Context::Scope runtime_scope(runtime);
    // A key that was never set reads as undefined, so both a failed read and a missing state leave
    // `support` unchanged.
    if (!global->GetPrivate(runtime, key).ToLocal(&state) ||
        state->IsUndefined()) {
      return;
    }
  }
  v8::Local<v8::Value> carried;
  // The state belongs to the runtime context, so it goes through the bridge and is not placed
  // directly in a main-world object.
  if (!WorldBridge::CarryValue(runtime, main_world, state, global,
                               /*support_dynamic_properties=*/false,
                               CarryErrorSide::kThrowInSource)
           .ToLocal(&carried)) {
    return;
  }
  // Stored as an ordinary property that the bundle can read by name, although the source kept it
  // under a private key of the same name.
  support
      ->Set(main_world, V8Text(isolate, renderer_names::kGuestSupportStateKey),
            carried)
      .FromMaybe(false);
}

}  // namespace vireo
