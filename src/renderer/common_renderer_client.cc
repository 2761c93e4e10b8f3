#include "src/renderer/common_renderer_client.h"

#include <uv.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/blink/renderer/main_thread_isolate.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/page_print_request.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/content/renderer/embedded_worker_dispatcher.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/extensions/extensions_client.h"
#include "platform/extensions/renderer/extensions_renderer_client.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/spellcheck/renderer/spellcheck.h"
#include "platform/spellcheck/renderer/spellcheck_provider.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_runtime_host.h"
#include "src/browser/browser_names.h"
#include "src/common/mojom/interface_names.h"
#include "src/renderer/frame_content_settings_client.h"
#include "src/renderer/frame_first_layout_reporter.h"
#include "src/renderer/frame_message_service.h"
#include "src/renderer/frame_plugin_lookup_client.h"
#include "src/renderer/frame_spelling_link.h"
#include "src/renderer/preload_realm.h"
#include "src/renderer/print_render_frame_helper_delegate.h"
#include "src/renderer/realm_ipc_object.h"
#include "src/renderer/realm_message_service.h"
#include "src/renderer/renderer_memory.h"
#include "src/renderer/renderer_names.h"
#include "src/renderer/renderer_schemes.h"
#include "src/renderer/suggestion_agent.h"

namespace vireo {
namespace {

// The worker thread's channel of the browser's associated interfaces, made
// on its preload realm's first request from the end the browser handed over
// with the worker's start; it goes with the worker's context.
thread_local mojo::AssociatedInterfaceChannel* g_worker_channel = nullptr;

// Gives null for a context that is no service worker's preload realm, so callers have to handle a
// missing channel. The result stays owned by this thread and is valid until
// WillDestroyServiceWorkerContextOnWorkerThread runs.
mojo::AssociatedInterfaceChannel* FindWorkerChannel(
    v8::Local<v8::Context> context) {
  v8::Local<v8::Context> worker = GetServiceWorkerContextOfRealm(context);
  if (worker.IsEmpty()) {
    return nullptr;
  }
  // The pipe is taken once per worker and kept in the channel; later requests on this thread reuse
  // it. The version id from the worker's start parameters selects which pipe to take.
  if (!g_worker_channel) {
    blink::WorkerGlobalScope* scope = blink::WorkerGlobalScope::From(worker);
    mojo::ScopedMessagePipeHandle pipe =
        scope ? content::EmbeddedWorkerDispatcher::TakeWorkerChannel(
                    scope->params().version_id)
              : mojo::ScopedMessagePipeHandle();
    // Nothing is cached on failure, so the next request tries again.
    if (!pipe.is_valid()) {
      return nullptr;
    }
    g_worker_channel = new mojo::AssociatedInterfaceChannel(std::move(pipe));
  }
  return g_worker_channel;
}

// Set by the constructor and cleared by the destructor; it doesn't own the client.
CommonRendererClient* g_renderer_client = nullptr;

// Page ports write and read values as the runtime's IPC does, so that they
// talk to the main process's ports, and carry the page's platform objects
// too (another page or worker of this renderer reads them).
bool SerializePortMessage(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          blink::TransferableMessage* message) {
  return SerializeForPagePort(isolate, value, message);
}

v8::Local<v8::Value> DeserializePortMessage(
    v8::Isolate* isolate,
    const blink::TransferableMessage& message) {
  return DeserializeFromPagePort(isolate, message);
}

}  // namespace

CommonRendererClient::CommonRendererClient() {
  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  // Schemes are registered at construction, ahead of the policies that RenderThreadStarted applies
  // to them.
  RegisterPrivilegedSchemes(command_line);
  client_instance_id_ =
      command_line.GetSwitchValueASCII(::switches::kRendererClientId);
  g_renderer_client = this;
}

CommonRendererClient::~CommonRendererClient() {
  // Teardown runs against the order of setup: the renderer-side extension client goes before the
  // general one, and each global is cleared before its object is freed, so that no global ever
  // points at a dead client.
  spellchecker_.reset();
  if (extensions_renderer_client_) {
    extensions::ExtensionsRendererClient::Set(nullptr);
    extensions_renderer_client_.reset();
  }
  if (extensions_client_) {
    extensions::ExtensionsClient::Set(nullptr);
    extensions_client_.reset();
  }
  // The isolate and the script platform both belong to isolate_host_, so the page engine has to
  // let go of them before the host is destroyed.
  blink::SetMainThreadIsolate(nullptr);
  blink::SetWorkerScriptPlatform(nullptr);
  isolate_host_.reset();
  g_renderer_client = nullptr;
}

// static
CommonRendererClient* CommonRendererClient::Get() {
  return g_renderer_client;
}

void CommonRendererClient::RenderThreadStarted() {
  if (extension_clients_maker_) {
    // A replaced client is uninstalled before it goes.
    extensions::ExtensionsRendererClient::Set(nullptr);
    extensions::ExtensionsClient::Set(nullptr);
    extension_clients_maker_(&extensions_client_, &extensions_renderer_client_);
    extensions::ExtensionsClient::Set(extensions_client_.get());
    extensions::ExtensionsRendererClient::Set(
        extensions_renderer_client_.get());
  }
  ApplySchemePolicies(*base::CommandLine::ForCurrentProcess());
  ApplyAppUserModelId(*base::CommandLine::ForCurrentProcess());
  // The browser feeds it the session's dictionaries and custom words.
  spellchecker_ = std::make_unique<spellcheck::SpellCheck>();
  // A renderer no browser launched hosts no frames.
  if (!content::ChildThread::Get()) {
    return;
  }
  spellchecker_->BindTo(content::ChildThread::Get()->channel());
  // The page engine's isolate is the process's one isolate: Node.js later
  // starts on the same platform.
  isolate_host_ =
      std::make_unique<IsolateHost>(uv_default_loop(), /*wasm_streaming=*/false,
                                    kRendererYoungGenerationBytes);
  isolate_host_->InstallMicrotaskCheckpoint();
  blink::SetMainThreadIsolate(isolate_host_->isolate());
  // Workers make their isolates on the same platform.
  blink::SetWorkerScriptPlatform(isolate_host_->node_platform());
  // A service worker's preload realm loads native modules without
  // Node.js; they are linked here, before any worker thread starts.
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
          switches::kServiceWorkerPreload)) {
    NodeRuntimeHost::RegisterNativeModules();
  }
  blink::MessagePort::SetSerializer(&SerializePortMessage,
                                    &DeserializePortMessage);
  content::RenderFrameImpl::RouteInterfaceToMainFrame(
      mojom::kMainToRendererIpcName);
  RealmIpcObject::SetInterfaceChannelFinder(&FindWorkerChannel);
}

void CommonRendererClient::RunScriptsAtDocumentStart(
    content::RenderFrame* render_frame) {
  // The client is null when no maker was set, and the document stages then do nothing here.
  if (extensions_renderer_client_) {
    extensions_renderer_client_->RunScriptsAtDocumentStart(render_frame);
  }
}

void CommonRendererClient::RunScriptsAtDocumentEnd(
    content::RenderFrame* render_frame) {
  if (extensions_renderer_client_) {
    extensions_renderer_client_->RunScriptsAtDocumentEnd(render_frame);
  }
}

void CommonRendererClient::RunScriptsAtDocumentIdle(
    content::RenderFrame* render_frame) {
  if (extensions_renderer_client_) {
    extensions_renderer_client_->RunScriptsAtDocumentIdle(render_frame);
  }
  // The load's parse and scripts leave most of the heap's pages free.
  TrimRendererHeapSoon();
}

v8::Isolate* CommonRendererClient::GetDocumentIsolate() {
  return isolate_host_ ? isolate_host_->isolate() : nullptr;
}

void CommonRendererClient::RenderFrameCreated(
    content::RenderFrame* render_frame) {
  new FrameMessageService(render_frame, this);
  new RendererSuggestionAgent(render_frame);
  new FrameContentSettingsClient(render_frame);
  new FramePluginLookupClient(render_frame);
  new FrameFirstLayoutReporter(render_frame);
  if (blink::WebLocalFrame* frame = render_frame->GetWebFrame()) {
    frame->print_request()->SetDelegate(
        std::make_unique<PrintRenderFrameHelperDelegate>());
  }
  if (content::GetEmbedderField(render_frame->GetWebPreferences(),
                                renderer_names::kSpellcheckPreference)) {
    new spellcheck::SpellCheckProvider(render_frame, spellchecker_.get(),
                                       CreateFrameSpellCheckHost(render_frame));
  }
}

void CommonRendererClient::WillEvaluateServiceWorkerOnWorkerThread(
    blink::ServiceWorkerContextProxy* proxy,
    v8::Local<v8::Context> context,
    int64_t version_id,
    const GURL& /*scope*/,
    const GURL& /*script_url*/) {
  // The same switch gates RegisterNativeModules in RenderThreadStarted. The two checks have to
  // agree, or a realm would start without its native modules linked.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(
          switches::kServiceWorkerPreload)) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // An existing service is reused, and the realm is created after it because it takes the service
  // as an argument.
  if (!RealmMessageService::Current()) {
    RealmMessageService::SetCurrent(
        new RealmMessageService(proxy, version_id, isolate, context));
  }
  CreatePreloadRealm(isolate, context, RealmMessageService::Current());
}

void CommonRendererClient::WillDestroyServiceWorkerContextOnWorkerThread(
    v8::Local<v8::Context> /*context*/,
    int64_t /*version_id*/,
    const GURL& /*scope*/,
    const GURL& /*script_url*/) {
  RealmMessageService::SetCurrent(nullptr);
  // Has to run on the worker's own thread, since the pointer is thread-local. Deleting null is
  // harmless when the realm never asked for a channel, and resetting the pointer lets
  // FindWorkerChannel start afresh.
  delete g_worker_channel;
  g_worker_channel = nullptr;
}

std::string CommonRendererClient::NextContextId() {
  char id[128];
  // The counter is raised before it is printed, so a client id of 4 yields 4-1, then 4-2. The cast
  // matches the format's argument type on platforms where uint64_t is a different type. The
  // counter is not atomic, so calls belong on the main thread.
  std::snprintf(id, sizeof(id), renderer_names::kContextIdFormat,
                client_instance_id_.c_str(),
                static_cast<unsigned long long>(++context_counter_));
  return id;
}

bool UsesContextIsolation(content::RenderFrame* render_frame) {
  return render_frame &&
         content::GetEmbedderField(render_frame->GetWebPreferences(),
                                   renderer_names::kContextIsolationField);
}

bool AllowsRuntimeInSubFrames(content::RenderFrame* render_frame) {
  return render_frame &&
         content::GetEmbedderField(render_frame->GetWebPreferences(),
                                   renderer_names::kRuntimeInSubFramesField);
}

v8::Local<v8::Context> GetRuntimeScriptContext(blink::WebLocalFrame* frame) {
  content::RenderFrame* render_frame =
      content::RenderFrame::FromWebFrame(frame);
  // A frame without a render frame counts as not isolated, because UsesContextIsolation answers
  // false for null, and so gets its main world.
  if (UsesContextIsolation(render_frame)) {
    return frame->GetScriptContextFromWorldId(renderer_names::kRuntimeWorldId);
  }
  return frame->MainWorldScriptContext();
}

bool IsNodeOptOutFrameElement(content::RenderFrame* render_frame) {
  // A main frame has no parent element that could carry the flag.
  if (render_frame->IsMainFrame()) {
    return false;
  }
  blink::WebLocalFrame* frame = render_frame->GetWebFrame();
  v8::Isolate* isolate = frame->isolate();
  // The scope is needed for the handles made below; only a plain bool leaves the function.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> element = frame->FrameElementInParent();
  if (element.IsEmpty() || !element->IsObject()) {
    return false;
  }
  // The private property is read in the context that created the element, not in this frame's own
  // context.
  v8::Local<v8::Context> context =
      element.As<v8::Object>()->GetCreationContextChecked();
  // ForApi looks the name up in an isolate-wide registry, so this key equals the one used by
  // whoever set the flag under the same name.
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate,
      v8::String::NewFromUtf8Literal(isolate, renderer_names::kNodeOptOutKey));
  v8::Local<v8::Value> flag;
  // A missing flag reads as undefined, and IsTrue accepts only the boolean true, so values such as
  // 1 don't opt the frame out.
  return element.As<v8::Object>()->GetPrivate(context, key).ToLocal(&flag) &&
         flag->IsTrue();
}

}  // namespace vireo
