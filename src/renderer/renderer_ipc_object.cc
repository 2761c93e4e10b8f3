/*
 * Gives script in a frame an object whose methods send messages to the browser over that frame's
 * own connection. The registered module exports functions that create such objects and unpack
 * answers. A method call finds its native object through data bound to the function, then hands
 * that object's remote and the call's arguments to renderer_ipc_sends, which checks the channel,
 * then the connection, then serializes and sends. The remote is the shared state: it is dropped
 * when the script context or the frame goes, and later sends throw, while the native object itself
 * lives until the script object is collected.
 */
#include "src/renderer/renderer_ipc_object.h"

#include <v8-container.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-template.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "src/bridge/ipc_names.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_error.h"
#include "src/renderer/realm_ipc_object.h"
#include "src/renderer/renderer_ipc_sends.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

// The length is passed explicitly, so the view need not be null-terminated. ToLocalChecked ends
// the process if V8 can't make the string, so keep this for short names, not for text of unbounded
// size.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The channel argument at `index`: a string, else a TypeError.
bool ReadChannel(const v8::FunctionCallbackInfo<v8::Value>& info,
                 int index,
                 std::string* channel) {
  // Nothing is converted: a number or an object as channel is refused, not turned into text. On
  // false a TypeError is pending, so callers must return without running more script.
  if (info.Length() <= index || !info[index]->IsString()) {
    JsErrorRaiser(info.GetIsolate())
        .RaiseTypeError("Error processing argument at index " +
                        std::to_string(index) + ", conversion failure from " +
                        "string");
    return false;
  }
  // Assigning with the length keeps a channel name whole even if it contains a null character.
  v8::String::Utf8Value text(info.GetIsolate(), info[index]);
  channel->assign(*text, text.length());
  return true;
}

// A missing argument reads as undefined, so a send called without a message still goes through
// serialization with a defined value.
v8::Local<v8::Value> Argument(const v8::FunctionCallbackInfo<v8::Value>& info,
                              int index) {
  return info.Length() > index
             ? info[index]
             : v8::Undefined(info.GetIsolate()).As<v8::Value>();
}

void CreateFrameIpcObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> object =
      RendererIpcObject::CreateForCurrentFrame(info.GetIsolate());
  // An empty handle means the current context has no usable frame. The return value is then left
  // unset, which script sees as undefined, not as an exception.
  if (!object.IsEmpty()) {
    info.GetReturnValue().Set(object);
  }
}

void CreateRealmIpcObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> object =
      RealmIpcObject::CreateForCurrentRealm(info.GetIsolate());
  if (!object.IsEmpty()) {
    info.GetReturnValue().Set(object);
  }
}

// readAnswer(answer): the value of a request's answer, or the error it
// reports thrown as one of this context's errors. An answer of another
// shape is its own value.
void ReadAnswer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> answer = Argument(info, 0);
  // Set first so that the early exits below hand back the answer unchanged. For example, 5 comes
  // back as 5, and an object with neither key comes back as itself.
  info.GetReturnValue().Set(answer);
  if (!answer->IsObject()) {
    return;
  }
  v8::Local<v8::Object> object = answer.As<v8::Object>();
  v8::Local<v8::String> error_key = V8Text(isolate, kAnswerErrorKey);
  v8::Local<v8::String> result_key = V8Text(isolate, kAnswerResultKey);
  v8::Local<v8::Value> part;
  // The error key is tested before the result key, so an answer holding both throws. Own
  // properties are required, so a key inherited from a prototype doesn't count.
  if (object->HasOwnProperty(context, error_key).FromMaybe(false)) {
    v8::Local<v8::String> message;
    v8::Local<v8::String> name;
    if (!object->Get(context, error_key).ToLocal(&part) ||
        !part->ToString(context).ToLocal(&message) ||
        !object->Get(context, V8Text(isolate, kAnswerErrorNameKey))
             .ToLocal(&part)) {
      // A failed read or string conversion has left its own exception pending, and that is what
      // the caller of the function sees.
      return;
    }
    // A name that is missing or not a string becomes the empty string. It isn't converted, unlike
    // the message, which goes through ToString.
    name = part->IsString() ? part.As<v8::String>() : V8Text(isolate, "");
    v8::Local<v8::Object> error;
    if (NewScriptError(context, name, message, {}).ToLocal(&error)) {
      isolate->ThrowException(error);
    }
    return;
  }
  if (object->HasOwnProperty(context, result_key).FromMaybe(false) &&
      object->Get(context, result_key).ToLocal(&part)) {
    info.GetReturnValue().Set(part);
  }
}

void FillRendererIpcExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::Local<v8::Object> exports) {
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {renderer_names::kCreateFrameIpcObject, &CreateFrameIpcObject},
      {renderer_names::kCreateRealmIpcObject, &CreateRealmIpcObject},
      {renderer_names::kReadAnswerFunction, &ReadAnswer},
  };
  // Stops at the first function that can't be made or set; those set before it stay on the exports
  // object.
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    if (!v8::Function::New(context, callback).ToLocal(&function) ||
        !exports->Set(context, V8Text(isolate, name), function)
             .FromMaybe(false)) {
      return;
    }
  }
}

// Has static storage because registration passes on its address.
node::node_module g_renderer_ipc_record = VIREO_MODULE_BINDING_RECORD(
    renderer_names::kRendererIpcModule,
    InitializeModuleBinding<&FillRendererIpcExports>);

}  // namespace

void RegisterRendererIpcModule() {
  RegisterModuleBinding(&g_renderer_ipc_record);
}

// static
v8::Local<v8::Object> RendererIpcObject::CreateForCurrentFrame(
    v8::Isolate* isolate) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  blink::WebLocalFrame* web_frame =
      blink::WebLocalFrame::FrameForContext(context);
  content::RenderFrame* render_frame =
      web_frame ? content::RenderFrame::FromWebFrame(web_frame) : nullptr;
  // Both conditions must hold before construction, because the constructor uses the associated
  // interfaces without checking them.
  if (!render_frame || !render_frame->GetRemoteAssociatedInterfaces()) {
    return {};
  }
  // Held by a raw pointer until the weak handle below is set; from then on OnCollected deletes it.
  // An early return added between the two would leak it.
  auto* native = new RendererIpcObject(render_frame, isolate, context);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  v8::Local<v8::External> data = v8::External::New(isolate, native);
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {renderer_names::kSendMethod, &RendererIpcObject::SendOneWay},
      {renderer_names::kSendSyncMethod, &RendererIpcObject::SendBlocking},
      {renderer_names::kToEmbedderMethod,
       &RendererIpcObject::SendToEmbedderFrame},
      {renderer_names::kInvokeMethod, &RendererIpcObject::Request},
      {renderer_names::kPostMessageMethod, &RendererIpcObject::PostWithPorts},
  };
  for (const auto& [name, callback] : methods) {
    // Each method function carries a pair: the native pointer at index 0, read by FromCall, and
    // the script object at index 1. The second entry keeps the object alive while script holds
    // just a method, as in const send = ipc.send; without it the native object could be deleted
    // under that function. The cycle lies wholly in the V8 heap, so it can still be collected.
    v8::Local<v8::Array> bound = v8::Array::New(isolate, 2);
    bound->Set(context, 0, data).FromMaybe(false);
    bound->Set(context, 1, object).FromMaybe(false);
    object
        ->Set(context, V8Text(isolate, name),
              v8::Function::New(context, callback, bound).ToLocalChecked())
        .FromMaybe(false);
  }
  native->wrapper_.Reset(isolate, object);
  // The local handle still holds the object here, so it can't be collected before it is returned.
  native->wrapper_.SetWeak(native, &RendererIpcObject::OnCollected,
                           v8::WeakCallbackType::kParameter);
  return scope.Escape(object);
}

RendererIpcObject::RendererIpcObject(content::RenderFrame* render_frame,
                                     v8::Isolate* isolate,
                                     v8::Local<v8::Context> context)
    : content::RenderFrameObserver(render_frame) {
  // Asked in the frame's name: the browser binds it to the frame's own
  // handler.
  render_frame->GetRemoteAssociatedInterfaces()->GetFrameAssociatedInterface(
      render_frame->GetRoutingID(), &remote_);
  // Kept so that WillReleaseScriptContext can tell this object's context from others of the same
  // frame.
  context_.Reset(isolate, context);
}

RendererIpcObject::~RendererIpcObject() {
  remote_.reset();
}

// static
void RendererIpcObject::OnCollected(
    const v8::WeakCallbackInfo<RendererIpcObject>& info) {
  RendererIpcObject* self = info.GetParameter();
  self->wrapper_.Reset();
  self->context_.Reset();
  delete self;
}

void RendererIpcObject::WillReleaseScriptContext(v8::Local<v8::Context> context,
                                                 int /*world_id*/) {
  // A frame can have several contexts, such as the main world and isolated worlds, so the release
  // of another one must leave this connection open.
  if (context_.IsEmpty() || context_ == context) {
    remote_.reset();
  }
}

// Doesn't delete: method functions still hold the native pointer and may be called after the frame
// is gone. With the remote reset, such a call ends in CheckBound's error instead of reaching freed
// memory.
void RendererIpcObject::OnDestruct() {
  // Owned by the script object, not the frame.
  remote_.reset();
}

// static
RendererIpcObject* RendererIpcObject::FromCall(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast is unchecked and relies on the callbacks being installed with the pair built in
  // CreateForCurrentFrame. Changing the order of that pair means changing the index here.
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  return static_cast<RendererIpcObject*>(
      bound->Get(context, 0).ToLocalChecked().As<v8::External>()->Value());
}

// static
void RendererIpcObject::SendOneWay(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  renderer_ipc_sends::SendOneWay(FromCall(info)->remote_, info);
}

// static
void RendererIpcObject::SendBlocking(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  renderer_ipc_sends::SendBlocking(FromCall(info)->remote_, info);
}

// static
void RendererIpcObject::SendToEmbedderFrame(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  renderer_ipc_sends::SendToEmbedderFrame(FromCall(info)->remote_, info);
}

// static
void RendererIpcObject::Request(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  renderer_ipc_sends::Request(FromCall(info)->remote_, info);
}

// static
void RendererIpcObject::PostWithPorts(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  renderer_ipc_sends::PostWithPorts(FromCall(info)->remote_, info);
}

namespace renderer_ipc_sends {

// Writes the list only on success. An empty array succeeds with an empty list, while a hole or a
// primitive, as in [port, 5], fails the whole conversion and leaves the list as it was.
bool ConvertPortTransferList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<v8::Local<v8::Object>>* list) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<v8::Local<v8::Object>> objects;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsObject()) {
      return false;
    }
    objects.push_back(element.As<v8::Object>());
  }
  *list = std::move(objects);
  return true;
}

// On false an Error is pending. Senders call this after reading the channel, so a bad channel
// gives a TypeError even when the frame is already gone.
bool CheckBound(Remote& remote, v8::Isolate* isolate) {
  if (remote.is_bound()) {
    return true;
  }
  JsErrorRaiser(isolate).RaiseError(renderer_names::kFrameGoneError);
  return false;
}

// Arguments are a flag, the channel and the message. The flag is taken by truthiness, so 1 counts
// as true and 0 or an empty string as false.
void SendOneWay(Remote& remote,
                const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string channel;
  if (!ReadChannel(info, 1, &channel) || !CheckBound(remote, isolate)) {
    return;
  }
  blink::CloneableMessage message;
  if (!SerializeForIpc(isolate, Argument(info, 2), &message)) {
    return;
  }
  remote->SendMessage(info[0]->BooleanValue(isolate), channel,
                      std::move(message));
}

void SendBlocking(Remote& remote,
                  const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string channel;
  if (!ReadChannel(info, 1, &channel) || !CheckBound(remote, isolate)) {
    return;
  }
  blink::CloneableMessage message;
  if (!SerializeForIpc(isolate, Argument(info, 2), &message)) {
    return;
  }
  blink::CloneableMessage answer;
  // Blocks the calling script until the answer arrives. A failed call gives null and raises
  // nothing, so script can't tell it from an answer that is itself null.
  if (!remote->SendMessageSync(info[0]->BooleanValue(isolate), channel,
                               std::move(message), &answer)) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(DeserializeFromIpc(isolate, answer));
}

// Takes no flag, so the channel is argument 0 and the message argument 1, one place lower than in
// SendOneWay.
void SendToEmbedderFrame(Remote& remote,
                         const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string channel;
  if (!ReadChannel(info, 0, &channel) || !CheckBound(remote, isolate)) {
    return;
  }
  blink::CloneableMessage message;
  if (!SerializeForIpc(isolate, Argument(info, 1), &message)) {
    return;
  }
  remote->SendToEmbedder(channel, std::move(message));
}

void Request(Remote& remote, const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string channel;
  if (!ReadChannel(info, 1, &channel) || !CheckBound(remote, isolate)) {
    return;
  }
  blink::CloneableMessage message;
  if (!SerializeForIpc(isolate, Argument(info, 2), &message)) {
    return;
  }
  // Made only once the checks have passed, so a bad channel or a lost connection throws at the
  // call itself and doesn't give a rejected promise.
  PendingPromise promise(isolate);
  // Must come before the send, which moves the promise into the reply callback.
  info.GetReturnValue().Set(promise.PromiseObject());
  remote->SendMessageWithReply(
      info[0]->BooleanValue(isolate), channel, std::move(message),
      base::BindOnce(
          [](PendingPromise promise, blink::CloneableMessage reply) {
            // Entered before the reply is deserialized, since that creates V8 values and the
            // callback doesn't run inside a script call. The promise is resolved whatever the
            // reply holds; an error reported within it is thrown later by ReadAnswer.
            PromiseResolutionScope scope(promise);
            promise.ResolverHandle()
                ->Resolve(scope.context(),
                          DeserializeFromIpc(promise.isolate(), reply))
                .FromMaybe(false);
          },
          std::move(promise)));
}

void PostWithPorts(Remote& remote,
                   const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string channel;
  if (!ReadChannel(info, 0, &channel) || !CheckBound(remote, isolate)) {
    return;
  }
  v8::Local<v8::Value> transfer = Argument(info, 2);
  std::vector<v8::Local<v8::Object>> objects;
  std::vector<blink::MessagePort*> ports;
  // Null or undefined means no ports. If the conversion fails, objects stays empty, the loop below
  // does nothing and the check after it raises the error.
  bool valid = transfer->IsNullOrUndefined() ||
               ConvertPortTransferList(isolate, transfer, &objects);
  for (v8::Local<v8::Object> object : objects) {
    blink::MessagePort* port = blink::MessagePort::FromObject(object);
    // The order matters: the null test guards IsEntangled, and the search covers the ports before
    // this one. For [p, p] the first p passes, the second is found in the list and the call is
    // refused. Null entries may be pushed, but valid is then false and the list is never used.
    valid = valid && port && port->IsEntangled() &&
            std::find(ports.begin(), ports.end(), port) == ports.end();
    ports.push_back(port);
  }
  if (!valid) {
    JsErrorRaiser(isolate).RaiseTypeError(renderer_names::kBadTransferError);
    return;
  }
  blink::TransferableMessage message;
  // Serialized before any port is detached, so a message that can't be cloned leaves the caller's
  // ports with the caller.
  if (!SerializeForIpc(isolate, Argument(info, 1), &message)) {
    return;
  }
  // Detaching takes the ports from the sending script. They go into the message in the order of
  // the transfer list.
  for (blink::MessagePort* port : ports) {
    message.ports.push_back(port->Disentangle());
  }
  remote->PostTransferable(channel, std::move(message));
}

}  // namespace renderer_ipc_sends

}  // namespace vireo
