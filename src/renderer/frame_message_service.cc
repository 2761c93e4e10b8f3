/*
 * Carries messages from the main process into a frame's script. A pipe offered through
 * OnInterfaceRequestForFrame is parked until the first commit, then bound; after that each message
 * is deserialized in the frame's runtime context and passed to EmitIpcToRendererJs, which calls
 * the hidden handler. A message that finds no frame or no context is dropped silently.
 */
#include "src/renderer/frame_message_service.h"

#include <node.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <utility>

#include "platform/base/logging.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "src/bridge/heap_snapshot.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/common/mojom/interface_names.h"
#include "src/renderer/common_renderer_client.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  // The length is passed explicitly, so the text needs no terminating null.
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace

FrameMessageService::FrameMessageService(content::RenderFrame* render_frame,
                                         CommonRendererClient* client)
    : content::RenderFrameObserver(render_frame), client_(client) {}

FrameMessageService::~FrameMessageService() = default;

bool FrameMessageService::OnInterfaceRequestForFrame(
    const std::string& name,
    mojo::ScopedMessagePipeHandle* handle) {
  // Returning false leaves the handle untouched for others to claim; it is moved from only when
  // the name matches.
  if (name != mojom::kMainToRendererIpcName) {
    return false;
  }
  Bind(std::move(*handle));
  return true;
}

void FrameMessageService::Bind(mojo::ScopedMessagePipeHandle pipe) {
  if (!ready_) {
    // The newest end replaces an older one.
    pending_receiver_ = std::move(pipe);
    return;
  }
  // The old connection is closed before the new one is bound, so a frame has one sender at a time.
  receiver_.reset();
  receiver_.Bind(
      mojo::PendingReceiver<mojom::MainToRendererIpc>(std::move(pipe)));
  // The handler belongs to the current binding, so it is set again after each Bind. The weak
  // pointer turns a late call into a no-op once the frame has deleted this object.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<FrameMessageService> self) {
        if (self) {
          self->receiver_.reset();
        }
      },
      weak_factory_.GetWeakPtr()));
}

void FrameMessageService::DidCommitProvisionalLoad() {
  // Only the first commit matters; later navigations keep the existing binding.
  if (ready_) {
    return;
  }
  // Must be set before Bind is called, which would otherwise just park the pipe again.
  ready_ = true;
  if (pending_receiver_.is_valid()) {
    Bind(std::move(pending_receiver_));
  }
}

void FrameMessageService::DeliverMessage(bool internal,
                                         const std::string& channel,
                                         blink::CloneableMessage payload) {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  if (!frame) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  // Opened before GetRuntimeScriptContext, which returns a local handle.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetRuntimeScriptContext(frame);
  if (context.IsEmpty()) {
    return;
  }
  // Entered before deserializing, so that the objects created belong to the context that receives
  // them.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = DeserializeFromIpc(isolate, payload);
  EmitIpcToRendererJs(isolate, context, internal, channel, {}, value);
}

void FrameMessageService::DeliverTransferable(
    const std::string& channel,
    blink::TransferableMessage payload) {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  if (!frame) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetRuntimeScriptContext(frame);
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = DeserializeFromIpc(isolate, payload);
  std::vector<v8::Local<v8::Value>> ports;
  // Each port is moved out of the payload, so anything that reads payload.ports has to come before
  // this loop. The order of the ports is kept.
  for (blink::MessagePortChannel& port : payload.ports) {
    ports.push_back(blink::MessagePort::Create(context, std::move(port)));
  }
  EmitIpcToRendererJs(isolate, context, false, channel, ports, value);
}

void FrameMessageService::WriteHeapSnapshot(
    base::File file,
    WriteHeapSnapshotCallback callback) {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  if (!frame) {
    return;
  }
  if (!file.IsValid()) {
    LOG(ERROR) << renderer_names::kSnapshotFileError;
    // A failed open is reported with 0, as no write was tried and there is no system error to pass
    // on.
    std::move(callback).Run(false, 0);
    return;
  }
  int os_error = 0;
  const bool written =
      WriteHeapSnapshotToFile(frame->isolate(), &file, &os_error);
  std::move(callback).Run(written, os_error);
}

void EmitIpcToRendererJs(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         bool internal,
                         const std::string& channel,
                         const std::vector<v8::Local<v8::Value>>& ports,
                         v8::Local<v8::Value> payload) {
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // The cast is needed because Array::New takes a non-const pointer, though it only reads the
  // elements. An empty vector gives an empty array, not undefined.
  v8::Local<v8::Array> port_list = v8::Array::New(
      isolate, const_cast<v8::Local<v8::Value>*>(ports.data()), ports.size());
  // The order is the handler's parameter order: a plain message on channel "ping" arrives as
  // (false, "ping", [], value).
  v8::Local<v8::Value> args[] = {v8::Boolean::New(isolate, internal),
                                 V8Text(isolate, channel), port_list, payload};
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate, V8Text(isolate, renderer_names::kMessageHandlerKey));
  v8::Local<v8::Value> handler;
  // An unset private property reads as undefined, which fails the object check and ends here too.
  if (!context->Global()->GetPrivate(context, key).ToLocal(&handler) ||
      !handler->IsObject()) {
    LOG(ERROR) << renderer_names::kNoHandlerError;
    return;
  }
  // A context with a Node.js environment is called through the bridge's helper; one without is
  // called directly below.
  if (node::GetCurrentEnvironment(context)) {
    InvokeJsMethod(isolate, handler.As<v8::Object>(),
                   renderer_names::kOnMessageMethod,
                   std::span<v8::Local<v8::Value>>(args));
    return;
  }
  // Keeps an exception from the method lookup or from the handler itself from reaching the caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> method;
  if (handler.As<v8::Object>()
          ->Get(context, V8Text(isolate, renderer_names::kOnMessageMethod))
          .ToLocal(&method) &&
      method->IsFunction()) {
    // The handler is passed as the receiver, so its method sees it as this. The count 4 must match
    // args, and IsEmpty merely consumes the unused result.
    method.As<v8::Function>()->Call(context, handler, 4, args).IsEmpty();
  }
}

}  // namespace vireo
