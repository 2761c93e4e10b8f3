/*
 * Implements script-held message ports over mojo pipes, and the module function that creates an
 * entangled pair. A posted value is serialized, its transferred ports are reduced to channels, and
 * both leave as one mojo message; at the other end the connector hands the message to Accept,
 * which rebuilds value and ports and emits them on the port's wrapper. A port must be entangled
 * before it can be started, and incoming messages wait in the pipe until then. The started and
 * closed flags, together with the presence of a connector, decide what each call may still do. The
 * transfer helpers check a whole list before they detach a single port.
 */
#include "src/browser/main_message_port.h"

#include <node.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <set>
#include <string>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/port_connector_message.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/browser/message_port_names.h"

namespace vireo {
namespace {

namespace names = message_port_names;

// The index is zero-based, so the second item of a list is named with "1" between lead and tail.
std::string ItemText(size_t index, std::string_view tail) {
  return std::string(names::kTransferItemLead) + std::to_string(index) +
         std::string(tail);
}

void RaiseUnusablePort(v8::Isolate* isolate,
                       size_t index,
                       std::string_view detail) {
  JsErrorRaiser(isolate).RaiseError(
      ItemText(index, names::kTransferDetailLead) + std::string(detail) +
      std::string(names::kTransferDetailTail));
}

// {port1, port2}: a new entangled pair.
v8::Local<v8::Value> CreateMessageChannel(v8::Isolate* isolate) {
  MainMessagePort* first = MainMessagePort::Create(isolate);
  MainMessagePort* second = MainMessagePort::Create(isolate);
  // The module function answers undefined, rather than half a channel, when either port could not
  // be made.
  if (!first || !second) {
    return v8::Undefined(isolate);
  }
  blink::MessagePortDescriptorPair pair;
  // The two descriptors are the ends of one pipe: what `first` posts arrives at `second`, and the
  // reverse. Neither port is started yet.
  first->Entangle(pair.TakePort0());
  second->Entangle(pair.TakePort1());
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  const std::pair<const char*, MainMessagePort*> ports[] = {
      {names::kFirstPortKey, first}, {names::kSecondPortKey, second}};
  for (const auto& [key, port] : ports) {
    v8::Local<v8::Object> wrapper =
        port->EnsureWrapper(isolate, &MainMessagePort::kWrapperInfo);
    if (wrapper.IsEmpty() ||
        !result
             ->CreateDataProperty(context, gin::StringToSymbol(isolate, key),
                                  wrapper)
             .FromMaybe(false)) {
      return v8::Undefined(isolate);
    }
  }
  return result;
}

void FillMessageChannelExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kCreateChannelFunction,
                  &CreateMessageChannel);
}

node::node_module g_message_channel_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillMessageChannelExports>);

}  // namespace

gin::WrapperInfo MainMessagePort::kWrapperInfo;

// static
MainMessagePort* MainMessagePort::Create(v8::Isolate* isolate) {
  // No smart pointer holds the port, since its lifetime is tied to its wrapper. After an empty
  // answer from EnsureWrapper the pointer must not be touched.
  auto* port = new MainMessagePort;
  // A port whose wrapper cannot be made is gone already.
  if (port->EnsureWrapper(isolate, &kWrapperInfo).IsEmpty()) {
    return nullptr;
  }
  return port;
}

MainMessagePort::MainMessagePort() = default;

MainMessagePort::~MainMessagePort() {
  if (IsEntangled()) {
    (void)Disentangle();
  }
  // Done before the members go, so that a Close bound to a weak pointer cannot run on a port being
  // torn down. A closed port skips the branch above, and its connector is dropped by the last
  // reset.
  weak_factory_.InvalidateWeakPtrs();
  port_.Reset();
  pin_.Reset();
  connector_.reset();
}

bool MainMessagePort::IsEntangled() const {
  // A closed port keeps a dead peer but counts as detached: a transfer
  // refuses it rather than sending the dead channel on.
  return !closed_ && connector_ != nullptr;
}

bool MainMessagePort::HasPendingActivity() const {
  return started_ && !closed_ && IsEntangled();
}

// A strong handle on the wrapper keeps the garbage collector from taking a started port that
// script no longer refers to but still listens on. Pinning twice is harmless, as the first handle
// stays.
void MainMessagePort::Pin() {
  if (!pin_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    pin_.Reset(isolate, wrapper);
  }
}

void MainMessagePort::Unpin() {
  pin_.Reset();
}

void MainMessagePort::Entangle(blink::MessagePortDescriptor port) {
  // The descriptor stays in `port_` while its handle is lent to the connector; Disentangle gives
  // the handle back before it passes the port on.
  port_ = std::move(port);
  connector_ = std::make_unique<mojo::Connector>(port_.TakeHandleToEntangle());
  // Nothing is delivered before Start, which gives script time to add its listeners.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // The peer's end going away closes this port too. The weak pointer turns the handler into a
  // no-op once the port is destroyed.
  connector_->set_connection_error_handler(
      base::BindOnce(&MainMessagePort::Close, weak_factory_.GetWeakPtr()));
  // Holds when a port that was started earlier is entangled again, as Close does; Close then
  // removes the pin itself.
  if (HasPendingActivity()) {
    Pin();
  }
}

blink::MessagePortChannel MainMessagePort::Disentangle() {
  // Needs a connector, so callers test IsEntangled first. The pipe is taken out before the
  // connector is destroyed, which would otherwise close it; messages not yet read stay in the pipe
  // and travel with it.
  port_.GiveDisentangledHandle(connector_->PassMessagePipe());
  connector_.reset();
  Unpin();
  blink::MessagePortChannel channel(port_.TakeHandleToEntangle());
  port_.Reset();
  return channel;
}

void MainMessagePort::Start() {
  if (closed_ || !IsEntangled() || started_) {
    return;
  }
  started_ = true;
  // Pinned before delivery resumes, so the wrapper that messages are emitted on is already held.
  Pin();
  connector_->ResumeIncomingMethodCallProcessing();
}

void MainMessagePort::Close() {
  if (closed_) {
    return;
  }
  if (IsEntangled()) {
    (void)Disentangle();
    // Entangled with a dead peer from here on; the old peer sees its pipe
    // close.
    blink::MessagePortDescriptorPair pair;
    Entangle(pair.TakePort0());
  }
  // Set only after the branch above, because IsEntangled reads it: set earlier, the old pipe would
  // stay open and the peer would not learn of the close.
  closed_ = true;
  Unpin();
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    // Emitted last, with the port already marked closed: a listener that calls close again returns
    // at once, and one that posts sends nothing.
    EmitEventWithArgs(isolate, wrapper, names::kCloseEvent);
  }
}

void MainMessagePort::PostMessage(gin::Arguments* args) {
  if (closed_ || !IsEntangled()) {
    return;
  }
  v8::Isolate* isolate = args->isolate();
  blink::TransferableMessage message;
  v8::Local<v8::Value> value = args->PeekNext();
  // With no argument at all the message still goes out, only without a serialized value.
  if (!value.IsEmpty()) {
    args->Skip();
    // Comes before the transfer list is read, so a value that cannot be serialized leaves the
    // listed ports attached and usable.
    if (!SerializeForIpc(isolate, value, &message)) {
      return;
    }
  }
  // Passing `this` keeps the port out of its own list; transferring itself would take away the
  // connector that is about to send the message.
  if (!ReadTransferList(isolate, args->PeekNext(), this, &message.ports)) {
    return;
  }
  mojo::Message carrier = blink::EncodePortConnectorMessage(message);
  // This is the connector's Accept, which writes to the pipe, not the Accept below, which receives
  // from it.
  connector_->Accept(&carrier);
}

bool MainMessagePort::Accept(mojo::Message* message) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  // False, for a message that does not decode, tells the connector that it was not handled.
  return EmitPortMessage(isolate, message,
                         EnsureWrapper(isolate, &kWrapperInfo));
}

gin::ObjectTemplateBuilder MainMessagePort::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using P = MainMessagePort;
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetMethod(names::kPostMessageMethod,
                 CreateMethodTemplate(isolate, &P::PostMessage, options))
      .SetMethod(names::kStartMethod,
                 CreateMethodTemplate(isolate, &P::Start, options))
      .SetMethod(names::kCloseMethod,
                 CreateMethodTemplate(isolate, &P::Close, options));
}

const char* MainMessagePort::GetTypeName() {
  return names::kTypeName;
}

bool ConvertArrayToObjectList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<v8::Local<v8::Object>>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Collected aside and moved out at the end, so a failure at a late element leaves `out` as it
  // was. An empty array succeeds with an empty list.
  std::vector<v8::Local<v8::Object>> result;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!array->Get(context, i).ToLocal(&item) || !item->IsObject()) {
      return false;
    }
    result.push_back(item.As<v8::Object>());
  }
  *out = std::move(result);
  return true;
}

bool ConvertArrayToMessagePorts(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                MessagePortList* out) {
  std::vector<v8::Local<v8::Object>> objects;
  if (!ConvertArrayToObjectList(isolate, value, &objects)) {
    return false;
  }
  MessagePortList result;
  for (v8::Local<v8::Object> object : objects) {
    auto* port = static_cast<MainMessagePort*>(
        UnwrapWrappedObject(isolate, object, &MainMessagePort::kWrapperInfo));
    if (!port) {
      return false;
    }
    result.emplace_back(object, port);
  }
  *out = std::move(result);
  return true;
}

// static
std::vector<blink::MessagePortChannel> PortTransfer::PortsFromArray(
    v8::Isolate* isolate,
    const MessagePortList& ports,
    bool* threw) {
  *threw = false;
  // Checks every item before any port is detached. For the list a, b, a the third item fails at
  // index 2, and both a and b remain entangled. Without the set, a would pass twice and its second
  // Disentangle would find no connector.
  std::set<MainMessagePort*> seen;
  for (size_t i = 0; i < ports.size(); ++i) {
    MainMessagePort* port = ports[i].second;
    std::string_view detail;
    if (!port) {
      detail = names::kNullPortDetail;
    } else if (!port->IsEntangled()) {
      detail = names::kDetachedPortDetail;
    } else if (!seen.insert(port).second) {
      detail = names::kDuplicatePortDetail;
    }
    if (!detail.empty()) {
      RaiseUnusablePort(isolate, i, detail);
      *threw = true;
      return {};
    }
  }
  std::vector<blink::MessagePortChannel> channels;
  for (const auto& [object, port] : ports) {
    channels.push_back(port->Disentangle());
  }
  return channels;
}

// static
MessagePortList PortTransfer::PortsToArray(
    v8::Isolate* isolate,
    std::vector<blink::MessagePortChannel>* channels) {
  MessagePortList result;
  for (blink::MessagePortChannel& channel : *channels) {
    MainMessagePort* port = MainMessagePort::Create(isolate);
    // A channel whose port cannot be made is skipped and closed by the clear below, so the result
    // can be shorter than the input.
    if (!port) {
      continue;
    }
    port->Entangle(
        blink::MessagePortDescriptor(channel.ReleaseHandle(), {}, 0));
    result.emplace_back(
        port->EnsureWrapper(isolate, &MainMessagePort::kWrapperInfo), port);
  }
  channels->clear();
  return result;
}

bool ReadTransferList(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      const MainMessagePort* self,
                      std::vector<blink::MessagePortChannel>* channels) {
  channels->clear();
  // Empty stands for an argument that was not passed. Null is neither empty nor undefined, so it
  // falls through to the array test and raises a TypeError.
  if (value.IsEmpty() || value->IsUndefined()) {
    return true;
  }
  std::vector<v8::Local<v8::Object>> objects;
  if (!ConvertArrayToObjectList(isolate, value, &objects)) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kTransferNotObjectsError);
    return false;
  }
  // Tested apart from the conversion below so that the error can name the offending index.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!IsWrappedObjectOfType(objects[i], &MainMessagePort::kWrapperInfo)) {
      JsErrorRaiser(isolate).RaiseTypeError(
          ItemText(i, names::kTransferNotPortTail));
      return false;
    }
  }
  MessagePortList ports;
  // The array is read a second time, so this can still fail: for a wrapper with no port behind it,
  // or an element that a getter changed in between.
  if (!ConvertArrayToMessagePorts(isolate, value, &ports)) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kTransferPortsError);
    return false;
  }
  // Must come before PortsFromArray, which would already detach the posting port.
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].second == self) {
      JsErrorRaiser(isolate).RaiseError(ItemText(i, names::kTransferSelfTail));
      return false;
    }
  }
  bool threw = false;
  *channels = PortTransfer::PortsFromArray(isolate, ports, &threw);
  return !threw;
}

bool EmitPortMessage(v8::Isolate* isolate,
                     mojo::Message* message,
                     v8::Local<v8::Object> wrapper) {
  blink::TransferableMessage payload;
  if (!blink::DecodePortConnectorMessage(message, &payload)) {
    return false;
  }
  // The message was well formed, so this is no failure; its value and ports are discarded with the
  // payload.
  if (wrapper.IsEmpty()) {
    return true;
  }
  // Messages arrive from the pipe with no script context entered by Accept, and the objects made
  // below need the wrapper's own.
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> data;
  bool unrepresentable = false;
  {
    // An exception from the deserializer ends with this block instead of reaching the caller;
    // listeners run outside it, so theirs are not swallowed here.
    v8::TryCatch try_catch(isolate);
    IpcValueDeserializer deserializer(isolate, payload);
    data = deserializer.Deserialize();
    unrepresentable = deserializer.unrepresentable();
  }
  MessagePortList ports = PortTransfer::PortsToArray(isolate, &payload.ports);
  // A page's key or bitmap has no form here: the port hears why instead
  // of a message of null.
  if (unrepresentable) {
    v8::Local<v8::Value> error = v8::Exception::Error(gin::StringToV8(
        isolate,
        "A page's CryptoKey, ImageBitmap or file handle cannot be received "
        "in the main process."));
    EmitEventWithArgs(isolate, wrapper, names::kMessageErrorEvent, error);
    return true;
  }
  v8::Local<v8::Object> event = v8::Object::New(isolate);
  // The event is emitted only when both properties could be set, so listeners do not see one
  // without its ports.
  if (event
          ->CreateDataProperty(
              context, gin::StringToSymbol(isolate, names::kDataKey), data)
          .FromMaybe(false) &&
      event
          ->CreateDataProperty(context,
                               gin::StringToSymbol(isolate, names::kPortsKey),
                               PortListToV8(isolate, ports))
          .FromMaybe(false)) {
    EmitEventWithArgs(isolate, wrapper, names::kMessageEvent, event);
  }
  return true;
}

v8::Local<v8::Value> PortListToV8(v8::Isolate* isolate,
                                  const MessagePortList& ports) {
  std::vector<v8::Local<v8::Value>> objects;
  for (const auto& [object, port] : ports) {
    objects.push_back(object);
  }
  return v8::Array::New(isolate, objects.data(), objects.size());
}

void RegisterMessageChannelModule() {
  // Passes on the address of the record, which is why the record is a global and not a local.
  RegisterModuleBinding(&g_message_channel_module);
}

}  // namespace vireo
