/*
 * Carries messages between page script and a mojo pipe. postMessage turns a value and its transfer
 * list into one mojo message. Messages coming in through Accept become plain event objects handed
 * to the script object's own `dispatchEvent`. Each port belongs to its script object through a
 * weak handle, which turns strong while the port is started and entangled. A registry shared by
 * all isolates, under a lock, lets CloseAllOf end the ports of one isolate. The serializer pair
 * must be set before ports carry messages.
 */
#include "platform/blink/renderer/message_port.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/structured_clone.h"

namespace blink {
namespace {

// Plain process-wide pointers read without a lock, although ports may live on several threads, so
// they are to be set before any port is in use.
MessagePort::Serializer g_serializer = nullptr;
MessagePort::Deserializer g_deserializer = nullptr;

// Marks port objects: their one internal field's embedder value.
int g_port_tag = 0;

// The live ports of each isolate (a worker's live on its own thread).
struct LivePorts {
  std::mutex lock;
  // An isolate has an entry here just while it has ports: the first port's constructor adds it,
  // and the last port's destructor or CloseAllOf removes it.
  std::map<v8::Isolate*, std::set<MessagePort*>> ports;
};
LivePorts& Live() {
  // Never destroyed, so a port that is deleted late in the process's exit still finds a valid lock
  // and map.
  static base::NoDestructor<LivePorts> live;
  return *live;
}

// Also the answer to a transfer argument that is not an array, to a port named in its own
// postMessage, and to a port already closed.
constexpr char kBadTransfer[] = "Value at index is not a transferable port";
constexpr char kBadBuffer[] =
    "An ArrayBuffer is detached or named twice in the transfer list.";
constexpr char kBadBitmap[] =
    "An ImageBitmap is named twice in the transfer list.";
constexpr char kCloneFailed[] = "The message could not be cloned";

// The length is passed because a string_view need not end in a null. ToLocalChecked ends the
// process on failure, so this suits the short fixed texts used here, not text of unbounded size
// from a page.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The page-visible part of a port that plain script does best: listeners
// and `onmessage`, on top of the native methods.
constexpr char kPortPrototypeSource[] = R"((function(port) {
  const listeners = new Map();
  let handler = null;
  Object.defineProperties(port, {
    addEventListener: { value(type, listener) {
      if (!listeners.has(type)) listeners.set(type, []);
      listeners.get(type).push(listener);
    } },
    removeEventListener: { value(type, listener) {
      const list = listeners.get(type) || [];
      const at = list.indexOf(listener);
      if (at >= 0) list.splice(at, 1);
    } },
    onmessage: {
      get() { return handler; },
      set(value) { handler = value; if (value) port.start(); },
    },
    dispatchEvent: { value(event) {
      if (event.type === 'message' && handler) handler.call(port, event);
      for (const listener of [...(listeners.get(event.type) || [])]) {
        listener.call(port, event);
      }
      return true;
    } },
  });
  return port;
}))";

}  // namespace

// static
void MessagePort::SetSerializer(Serializer serializer,
                                Deserializer deserializer) {
  g_serializer = serializer;
  g_deserializer = deserializer;
}

// Takes over the channel's pipe. The registry lock is held for the insertion alone, before the
// connector is set up.
MessagePort::MessagePort(v8::Isolate* isolate, MessagePortChannel channel)
    : isolate_(isolate),
      connector_(std::make_unique<mojo::Connector>(channel.ReleaseHandle())) {
  {
    LivePorts& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.ports[isolate_].insert(this);
  }
  // Paused until Start, so messages that arrive before the page has a handler wait in the pipe.
  // Without this, a message sent right after a transfer could be dispatched to an object with no
  // listeners and be lost.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // Runs when the pipe breaks, for example because the other end closed. The weak pointer turns it
  // into a no-op if the port has been deleted by then.
  connector_->set_connection_error_handler(base::BindOnce(
      [](base::WeakPtr<MessagePort> port) {
        if (port) {
          port->Close();
        }
      },
      weak_factory_.GetWeakPtr()));
}

// Reached from OnCollected and CloseAllOf. In the second case the isolate's entry is already gone,
// so the lookup finds nothing and that is fine.
MessagePort::~MessagePort() {
  {
    LivePorts& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    auto found = live.ports.find(isolate_);
    if (found != live.ports.end()) {
      found->second.erase(this);
      if (found->second.empty()) {
        live.ports.erase(found);
      }
    }
  }
  // Weak pointers go first, so that nothing set off by dropping the connector can call back into a
  // half-destroyed port.
  weak_factory_.InvalidateWeakPtrs();
  connector_.reset();
  wrapper_.Reset();
}

// static
v8::Local<v8::Object> MessagePort::Create(v8::Local<v8::Context> context,
                                          MessagePortChannel channel) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::ObjectTemplate> templ = v8::ObjectTemplate::New(isolate);
  // Field 0 holds the tag and field 1 the port. FromObject relies on both the count of 2 and this
  // order.
  templ->SetInternalFieldCount(2);
  v8::Local<v8::Object> object;
  if (!templ->NewInstance(context).ToLocal(&object)) {
    return {};
  }
  // Made after the object exists, so the early return above leaks no port. From here on the
  // object's collection is what deletes it.
  auto* port = new MessagePort(isolate, std::move(channel));
  object->SetAlignedPointerInInternalField(0, &g_port_tag);
  object->SetAlignedPointerInInternalField(1, port);
  // The native methods find their port through this function data, not through `this`.
  v8::Local<v8::External> data = v8::External::New(isolate, port);
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {"postMessage", &MessagePort::PostMessageCallback},
      {"start", &MessagePort::StartCallback},
      {"close", &MessagePort::CloseCallback},
  };
  for (const auto& [name, callback] : methods) {
    object
        ->Set(context, V8Text(isolate, name),
              v8::Function::New(context, callback, data).ToLocalChecked())
        .FromMaybe(false);
  }
  port->wrapper_.Reset(isolate, object);
  // Weak from the start: a port that script drops without starting it can be collected. UpdatePin
  // makes the handle strong later.
  port->wrapper_.SetWeak(port, &MessagePort::OnCollected,
                         v8::WeakCallbackType::kParameter);
  // Keeps a failure of the setup script from reaching the caller; the object is then returned with
  // its native methods but without listeners or `onmessage`.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> setup;
  if (v8::Script::Compile(context, V8Text(isolate, kPortPrototypeSource))
          .ToLocal(&script) &&
      script->Run(context).ToLocal(&setup) && setup->IsFunction()) {
    v8::Local<v8::Value> argv[] = {object};
    setup.As<v8::Function>()
        ->Call(context, v8::Undefined(isolate), 1, argv)
        .IsEmpty();
  }
  return scope.Escape(object);
}

// static
MessagePort* MessagePort::FromObject(v8::Local<v8::Value> value) {
  // The count is checked before field 0 is read, since reading a field an object lacks is an error
  // in V8. A plain `{}` has 0 fields and gives null here.
  if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 2 ||
      value.As<v8::Object>()->GetAlignedPointerFromInternalField(0) !=
          &g_port_tag) {
    return nullptr;
  }
  return static_cast<MessagePort*>(
      value.As<v8::Object>()->GetAlignedPointerFromInternalField(1));
}

// static
void MessagePort::InstallMessageChannel(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::FunctionTemplate> templ = v8::FunctionTemplate::New(
      isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        v8::Isolate* isolate = info.GetIsolate();
        v8::Local<v8::Context> context = isolate->GetCurrentContext();
        // The two ends of one new pipe: what is posted on `port1` arrives at `port2`, and the
        // reverse.
        MessagePortDescriptorPair pair;
        v8::Local<v8::Object> port1 = MessagePort::Create(
            context,
            MessagePortChannel(pair.TakePort0().TakeHandleToEntangle()));
        v8::Local<v8::Object> port2 = MessagePort::Create(
            context,
            MessagePortChannel(pair.TakePort1().TakeHandleToEntangle()));
        v8::Local<v8::Object> self = info.This();
        self->Set(context, V8Text(isolate, "port1"), port1).FromMaybe(false);
        self->Set(context, V8Text(isolate, "port2"), port2).FromMaybe(false);
      });
  templ->SetClassName(V8Text(isolate, "MessageChannel"));
  v8::Local<v8::Function> constructor;
  if (templ->GetFunction(context).ToLocal(&constructor)) {
    context->Global()
        ->Set(context, V8Text(isolate, "MessageChannel"), constructor)
        .FromMaybe(false);
  }
}

// static
void MessagePort::CloseAllOf(v8::Isolate* isolate) {
  std::set<MessagePort*> ports;
  {
    LivePorts& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    auto found = live.ports.find(isolate);
    if (found == live.ports.end()) {
      return;
    }
    // The set is moved out and its entry erased while locked, and the ports are deleted after the
    // lock is released. The destructor takes the same non-recursive mutex, so deleting under it
    // would deadlock, and it would also change the set during the loop.
    ports = std::move(found->second);
    live.ports.erase(found);
  }
  for (MessagePort* port : ports) {
    // The objects stay in the ending heap without their port.
    if (!port->wrapper_.IsEmpty()) {
      v8::HandleScope scope(isolate);
      // With the tag cleared, FromObject gives null for this object and never reads the port
      // pointer in field 1.
      port->wrapper_.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
    }
    // Resetting the handle before the delete also cancels its weak callback, so OnCollected cannot
    // delete the port a second time.
    port->wrapper_.Reset();
    delete port;
  }
}

bool MessagePort::IsEntangled() const {
  // The connector's own error state counts too, so a broken pipe reads as not entangled even
  // before Close has run.
  return !closed_ && connector_ && !connector_->encountered_error();
}

// Needs a live connector, which it uses unchecked. Sends no "close" event, and as `closed_` is
// then set, a later Close returns at once without one.
MessagePortChannel MessagePort::Disentangle() {
  // The pipe is taken out before the connector is destroyed; the other way round it would be
  // closed and the new owner would get nothing.
  MessagePortChannel channel(connector_->PassMessagePipe());
  connector_.reset();
  closed_ = true;
  UpdatePin();
  return channel;
}

// Keeps the handle's strength in step with the port's state, so it must be called after each
// change to `started_`, `closed_` or the connector. Started and entangled means strong, as a
// message may still come for listeners that nothing else refers to; otherwise weak.
void MessagePort::UpdatePin() {
  const bool pin = started_ && IsEntangled();
  if (pin == pinned_ || wrapper_.IsEmpty()) {
    return;
  }
  pinned_ = pin;
  if (pin) {
    wrapper_.ClearWeak();
  } else {
    wrapper_.SetWeak(this, &MessagePort::OnCollected,
                     v8::WeakCallbackType::kParameter);
  }
}

// Harmless to repeat, which matters because each assignment of a handler to `onmessage` calls it.
// `started_` never goes back to false.
void MessagePort::Start() {
  if (started_ || !IsEntangled()) {
    return;
  }
  started_ = true;
  // Pinned before delivery resumes, so the object cannot be collected while messages are on their
  // way to it.
  UpdatePin();
  connector_->ResumeIncomingMethodCallProcessing();
}

// Serves both script's `close()` and a broken pipe. The check of `closed_` keeps the "close" event
// to one per port.
void MessagePort::Close() {
  if (closed_) {
    return;
  }
  // Dropping the connector closes the pipe, which is how the other end learns of it and runs its
  // own Close.
  connector_.reset();
  closed_ = true;
  UpdatePin();
  v8::HandleScope scope(isolate_);
  if (!wrapper_.IsEmpty()) {
    // The event is made in the port's own context: a disconnect arrives
    // in a task of its own, where none is entered (a worker's thread).
    v8::Context::Scope context_scope(
        wrapper_.Get(isolate_)->GetCreationContextChecked());
    Dispatch("close", v8::Object::New(isolate_));
  }
}

// Callers need an open HandleScope and a wrapper that is not empty. The local handle keeps the
// object alive during the call even when the port has just been unpinned.
void MessagePort::Dispatch(const char* type, v8::Local<v8::Object> event) {
  v8::Local<v8::Object> object = wrapper_.Get(isolate_);
  v8::Local<v8::Context> context = object->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  // An exception from a page's handler stops here and does not reach the mojo code that delivered
  // the message.
  v8::TryCatch try_catch(isolate_);
  event->Set(context, V8Text(isolate_, "type"), V8Text(isolate_, type))
      .FromMaybe(false);
  event->Set(context, V8Text(isolate_, "target"), object).FromMaybe(false);
  v8::Local<v8::Value> dispatch;
  // Looked up by name at each event, so a page that replaces `dispatchEvent` on its port gets the
  // events itself.
  if (object->Get(context, V8Text(isolate_, "dispatchEvent"))
          .ToLocal(&dispatch) &&
      dispatch->IsFunction()) {
    v8::Local<v8::Value> argv[] = {event};
    dispatch.As<v8::Function>()->Call(context, object, 1, argv).IsEmpty();
  }
}

// Returns false just for a message that cannot be decoded. One for a port without its object is
// dropped but counts as accepted.
bool MessagePort::Accept(mojo::Message* message) {
  TransferableMessage payload;
  if (!mojom::DecodePortMessage(message, &payload)) {
    return false;
  }
  if (wrapper_.IsEmpty()) {
    return true;
  }
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context =
      wrapper_.Get(isolate_)->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  // Without a deserializer the event still fires, with `data` null.
  v8::Local<v8::Value> data = g_deserializer
                                  ? g_deserializer(isolate_, payload)
                                  : v8::Null(isolate_).As<v8::Value>();
  std::vector<v8::Local<v8::Value>> ports;
  for (MessagePortChannel& channel : payload.ports) {
    // Transferred ports arrive as new objects of this context, not started, so their own messages
    // wait until the page starts them.
    ports.push_back(Create(context, std::move(channel)));
  }
  v8::Local<v8::Object> event = v8::Object::New(isolate_);
  event->Set(context, V8Text(isolate_, "data"), data).FromMaybe(false);
  event
      ->Set(context, V8Text(isolate_, "ports"),
            v8::Array::New(isolate_, ports.data(), ports.size()))
      .FromMaybe(false);
  Dispatch("message", event);
  return true;
}

// static
void MessagePort::PostMessageCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self =
      static_cast<MessagePort*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  // Posting on a closed or transferred port does nothing and throws nothing.
  if (!self->IsEntangled()) {
    return;
  }
  TransferableMessage message;
  v8::Local<v8::Value> value =
      info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  // The value is written before anything is detached. A buffer that is both in the value and in
  // the transfer list would otherwise be written after it had lost its bytes.
  if (!g_serializer || !g_serializer(isolate, value, &message)) {
    // Throws just when no serializer is set; when one is set and returns false, no exception is
    // added here.
    if (!isolate->IsExecutionTerminating() && !g_serializer) {
      isolate->ThrowException(
          v8::Exception::Error(V8Text(isolate, kCloneFailed)));
    }
    return;
  }
  // The whole list is checked before any entry is given up. For `[port, 5]`, the port is
  // collected, 5 is refused with a TypeError, and the port stays usable with nothing sent.
  std::vector<MessagePort*> transferred;
  std::vector<v8::Local<v8::ArrayBuffer>> buffers;
  std::vector<v8::Local<v8::Object>> bitmaps;
  if (info.Length() > 1 && !info[1]->IsNullOrUndefined()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    if (!info[1]->IsArray()) {
      isolate->ThrowException(
          v8::Exception::TypeError(V8Text(isolate, kBadTransfer)));
      return;
    }
    v8::Local<v8::Array> list = info[1].As<v8::Array>();
    for (uint32_t i = 0; i < list->Length(); ++i) {
      v8::Local<v8::Value> element;
      // A getter in the list threw; its exception is left pending for the caller.
      if (!list->Get(context, i).ToLocal(&element)) {
        return;
      }
      // Buffers go as copies; the sender's are detached once it is sent.
      if (element->IsArrayBuffer()) {
        v8::Local<v8::ArrayBuffer> buffer = element.As<v8::ArrayBuffer>();
        if (buffer->WasDetached() || !buffer->IsDetachable() ||
            std::any_of(buffers.begin(), buffers.end(),
                        [&](v8::Local<v8::ArrayBuffer> other) {
                          return other->StrictEquals(buffer);
                        })) {
          ThrowDataCloneError(context, kBadBuffer);
          return;
        }
        buffers.push_back(buffer);
        continue;
      }
      // Bitmaps go as copies, emptied here once sent.
      if (HostKindOf(context, element) == HostKind::kImageBitmap) {
        v8::Local<v8::Object> bitmap = element.As<v8::Object>();
        if (std::any_of(bitmaps.begin(), bitmaps.end(),
                        [&](v8::Local<v8::Object> other) {
                          return other->StrictEquals(bitmap);
                        })) {
          ThrowDataCloneError(context, kBadBitmap);
          return;
        }
        bitmaps.push_back(bitmap);
        continue;
      }
      MessagePort* port = FromObject(element);
      // A port cannot travel through itself, since its pipe is needed to carry the message.
      if (!port || port == self || !port->IsEntangled()) {
        isolate->ThrowException(
            v8::Exception::TypeError(V8Text(isolate, kBadTransfer)));
        return;
      }
      transferred.push_back(port);
    }
  }
  // From here the sender's side is given up: ports close, buffers detach and bitmaps empty. The
  // ports must be in `message` before it is encoded below.
  for (MessagePort* port : transferred) {
    message.ports.push_back(port->Disentangle());
  }
  for (v8::Local<v8::ArrayBuffer> buffer : buffers) {
    buffer->Detach();
  }
  for (v8::Local<v8::Object> bitmap : bitmaps) {
    DetachHostObject(isolate->GetCurrentContext(), bitmap);
  }
  mojo::Message carrier = mojom::EncodePortMessage(message);
  self->connector_->Accept(&carrier);
}

// static
void MessagePort::StartCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  static_cast<MessagePort*>(info.Data().As<v8::External>()->Value())->Start();
}

// static
void MessagePort::CloseCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  static_cast<MessagePort*>(info.Data().As<v8::External>()->Value())->Close();
}

// static
void MessagePort::OnCollected(const v8::WeakCallbackInfo<MessagePort>& info) {
  // V8 requires a weak callback to reset its handle. The delete then takes the port off the
  // registry and closes its pipe, which the other end sees as a disconnect.
  MessagePort* self = info.GetParameter();
  self->wrapper_.Reset();
  delete self;
}

}  // namespace blink
