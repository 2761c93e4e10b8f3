/*
 * Implements message ports for the main script on top of mojo pipes. CreateChannel entangles two
 * new ports with the two ends of one pipe. Entangle attaches a paused connector, Start releases
 * the incoming messages, and Accept emits each decoded one as an event on the port's wrapper.
 * PostMessage sends the other way, with PortTransfer turning listed ports into channels and
 * received channels into new ports. Three fields hold a port's state: Disentangle clears
 * connector_, started_ is never reset, and Close sets closed_ for good.
 */
#include "src/contents/main_message_port.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/message_serialization.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/contents/message_port_names.h"

namespace vireo {

namespace names = message_port_names;

namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return gin::StringToV8(isolate, text);
}

v8::Local<v8::Array> ToArray(
    v8::Isolate* isolate,
    const std::vector<MainMessagePort::PortAndObject>& ports) {
  std::vector<v8::Local<v8::Value>> objects;
  for (const auto& [object, port] : ports) {
    objects.push_back(object);
  }
  return v8::Array::New(isolate, objects.data(), objects.size());
}

}  // namespace

// The address of this object identifies the type: wrappers are created with it, and the
// transfer-list checks pass it to tell ports from other objects.
gin::WrapperInfo MainMessagePort::kWrapperInfo;

// static
MainMessagePort::PortAndObject MainMessagePort::Create(v8::Isolate* isolate) {
  auto* port = new MainMessagePort(isolate);
  v8::Local<v8::Object> wrapper = port->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, port};
}

// static
v8::Local<v8::Object> MainMessagePort::CreateChannel(v8::Isolate* isolate) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PortAndObject first = Create(isolate);
  PortAndObject second = Create(isolate);
  // The pipe is made only once both wrappers exist, so a failed creation never leaves one port
  // entangled alone.
  if (!first.second || !second.second) {
    return {};
  }
  blink::MessagePortDescriptorPair pair;
  first.second->Entangle(pair.TakePort0());
  second.second->Entangle(pair.TakePort1());
  v8::Local<v8::Object> channel = v8::Object::New(isolate);
  if (!channel->Set(context, V8Text(isolate, names::kPort1), first.first)
           .FromMaybe(false) ||
      !channel->Set(context, V8Text(isolate, names::kPort2), second.first)
           .FromMaybe(false)) {
    return {};
  }
  return scope.Escape(channel);
}

MainMessagePort::MainMessagePort(v8::Isolate* isolate) : isolate_(isolate) {}

MainMessagePort::~MainMessagePort() {
  // Disentangling hands the pipe to a temporary channel that is dropped at once, so the peer isn't
  // left with a live partner.
  if (IsEntangled()) {
    (void)Disentangle();
  }
  weak_factory_.InvalidateWeakPtrs();
  port_.Reset();
  pin_.Reset();
  connector_.reset();
}

bool MainMessagePort::IsEntangled() const {
  // A closed port counts as detached: a transfer refuses it.
  return !closed_ && connector_ && !connector_->encountered_error();
}

// True only for a port that may still deliver messages. A transferred port keeps started_ but has
// no connector_, so it doesn't count.
bool MainMessagePort::HasPendingActivity() const {
  return started_ && !closed_ && connector_;
}

// Holds a strong handle to the port's own wrapper, which keeps the garbage collector from taking a
// started port that script no longer references. A repeated call changes nothing; Unpin undoes it.
void MainMessagePort::Pin() {
  if (!pin_.IsEmpty()) {
    return;
  }
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    pin_.Reset(isolate_, wrapper);
  }
}

void MainMessagePort::Unpin() {
  pin_.Reset();
}

// Takes the message and an optional transfer list. All checks on the list come before
// PortsFromArray, because that call detaches the ports and can't be undone here. Posting on a
// closed or transferred port does nothing and raises nothing.
void MainMessagePort::PostMessage(gin::Arguments* args) {
  if (!IsEntangled()) {
    return;
  }
  v8::Isolate* isolate = args->isolate();
  blink::TransferableMessage message;
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && !SerializeForIpc(isolate, value, &message)) {
    return;
  }
  v8::Local<v8::Value> transfer;
  std::vector<PortAndObject> ports;
  if (args->GetNext(&transfer)) {
    std::vector<v8::Local<v8::Object>> objects;
    if (!ConvertArrayToObjectList(isolate, transfer, &objects)) {
      JsErrorRaiser(isolate).RaiseTypeError(names::kNotObjectListError);
      return;
    }
    // This pass exists for its message, which names the offending entry: a plain object in second
    // place gives "Port at index 1 is not a valid port".
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!IsWrappedObjectOfType(objects[i], &kWrapperInfo)) {
        JsErrorRaiser(isolate).RaiseTypeError(names::kPortIndexPrefix +
                                              std::to_string(i) +
                                              names::kNotAPortSuffix);
        return;
      }
    }
    // The array is read a second time here, and script getters may answer differently, so this can
    // fail although the pass above succeeded.
    if (!ConvertArrayToMessagePorts(isolate, transfer, &ports)) {
      JsErrorRaiser(isolate).RaiseTypeError(names::kNotPortsError);
      return;
    }
    // Transferring the port through itself would clear connector_, which the send at the end still
    // needs.
    for (size_t i = 0; i < ports.size(); ++i) {
      if (ports[i].second == this) {
        JsErrorRaiser(isolate).RaiseError(names::kPortIndexPrefix +
                                          std::to_string(i) +
                                          names::kSourcePortSuffix);
        return;
      }
    }
  }
  bool threw = false;
  message.ports = PortTransfer::PortsFromArray(isolate, ports, &threw);
  if (threw) {
    return;
  }
  mojo::Message carrier = blink::mojom::EncodePortMessage(message);
  // Accept on the connector writes to the pipe; the port's own Accept is the receiving direction.
  connector_->Accept(&carrier);
}

void MainMessagePort::Start() {
  if (closed_ || !IsEntangled() || started_) {
    return;
  }
  // The pin comes before delivery resumes, so the wrapper is already held when the first queued
  // message arrives. Later calls stop at the started_ check.
  started_ = true;
  Pin();
  connector_->ResumeIncomingMethodCallProcessing();
}

// Runs for script and for a lost peer alike, and emits the close event at most once thanks to
// closed_. A port already transferred has no connector_, so it skips the pipe work but is still
// marked closed and still emits.
void MainMessagePort::Close() {
  if (closed_) {
    return;
  }
  if (connector_) {
    blink::MessagePortChannel channel = Disentangle();
    channel.ReleaseHandle().reset();
    // Entangled with a dead peer: the old peer sees its pipe close.
    blink::MessagePortDescriptorPair pair;
    // For a started port this call pins the wrapper again, since closed_ is not yet set, which is
    // why Unpin has to come after it. The pair's other end goes away with the block.
    Entangle(pair.TakePort0());
  }
  closed_ = true;
  Unpin();
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    // A close caused by the pipe doesn't come from script, so the wrapper's own context is entered
    // before listeners run.
    v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
    EmitSimpleEvent(isolate_, wrapper, names::kCloseEvent);
  }
}

// Takes over the descriptor and listens on its pipe. Reading is paused first so that nothing is
// dispatched before the receiver and error handler are set; for a port not yet started it stays
// paused until Start.
void MainMessagePort::Entangle(blink::MessagePortDescriptor port) {
  port_ = std::move(port);
  connector_ = std::make_unique<mojo::Connector>(port_.TakeHandleToEntangle());
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // The weak pointer turns the handler into a no-op once the port is destroyed.
  connector_->set_connection_error_handler(base::BindOnce(
      [](base::WeakPtr<MainMessagePort> port) {
        if (port) {
          port->Close();
        }
      },
      weak_factory_.GetWeakPtr()));
  if (HasPendingActivity()) {
    Pin();
    connector_->ResumeIncomingMethodCallProcessing();
  }
}

// Needs a non-null connector_. The pipe must go back into port_ before the descriptor can hand it
// out again as a channel. Afterwards the port is unpinned and IsEntangled is false, so posting on
// it is ignored.
blink::MessagePortChannel MainMessagePort::Disentangle() {
  port_.GiveDisentangledHandle(connector_->PassMessagePipe());
  connector_.reset();
  Unpin();
  blink::MessagePortChannel channel(port_.TakeHandleToEntangle());
  port_.Reset();
  return channel;
}

// Returns false only for a message that can't be decoded. Failures after that drop the message but
// return true, so they aren't reported as a bad message.
bool MainMessagePort::Accept(mojo::Message* message) {
  blink::TransferableMessage payload;
  if (!blink::mojom::DecodePortMessage(message, &payload)) {
    return false;
  }
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return true;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> data = DeserializeFromIpc(isolate_, payload);
  // Ports sent along are rebuilt even when the event can't be built afterwards, and they arrive
  // unstarted, so the listener has to start each one to hear from it.
  std::vector<PortAndObject> ports =
      PortTransfer::PortsToArray(isolate_, payload.ports);
  auto [event, native_event] = NewEventObject(isolate_);
  if (event.IsEmpty() ||
      !event->Set(context, V8Text(isolate_, names::kDataKey), data)
           .FromMaybe(false) ||
      !event
           ->Set(context, V8Text(isolate_, names::kPortsKey),
                 ToArray(isolate_, ports))
           .FromMaybe(false)) {
    return true;
  }
  EmitEventWithArgs(isolate_, wrapper, names::kMessageEvent, event);
  return true;
}

gin::ObjectTemplateBuilder MainMessagePort::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kClassName};
  using P = MainMessagePort;
  // Script gets just these three methods; Entangle and Disentangle stay on the native side.
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kClassName)
      .SetMethod(names::kPostMessage,
                 CreateMethodTemplate(isolate, &P::PostMessage, options))
      .SetMethod(names::kStart,
                 CreateMethodTemplate(isolate, &P::Start, options))
      .SetMethod(names::kClose,
                 CreateMethodTemplate(isolate, &P::Close, options));
}

const char* MainMessagePort::GetTypeName() {
  return names::kClassName;
}

bool ConvertArrayToObjectList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<v8::Local<v8::Object>>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<v8::Local<v8::Object>> objects;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    // Get can run a script getter, and a throwing one yields an empty result, which is treated
    // like a non-object element.
    if (!array->Get(context, i).ToLocal(&element) || !element->IsObject()) {
      return false;
    }
    objects.push_back(element.As<v8::Object>());
  }
  *out = std::move(objects);
  return true;
}

bool ConvertArrayToMessagePorts(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    std::vector<MainMessagePort::PortAndObject>* out) {
  std::vector<v8::Local<v8::Object>> objects;
  if (!ConvertArrayToObjectList(isolate, value, &objects)) {
    return false;
  }
  std::vector<MainMessagePort::PortAndObject> ports;
  for (v8::Local<v8::Object> object : objects) {
    // The cast relies on the unwrap having been asked for this exact wrapper type; null means the
    // object has no port behind it.
    auto* port = static_cast<MainMessagePort*>(
        UnwrapWrappedObject(isolate, object, &MainMessagePort::kWrapperInfo));
    if (!port) {
      return false;
    }
    ports.emplace_back(object, port);
  }
  *out = std::move(ports);
  return true;
}

// static
std::vector<blink::MessagePortChannel> PortTransfer::PortsFromArray(
    v8::Isolate* isolate,
    const std::vector<MainMessagePort::PortAndObject>& ports,
    bool* threw) {
  *threw = false;
  // Checking every port before detaching the first is what makes failure harmless. For the list A,
  // B, A the third insert into seen fails, the error reads "Port at index 2 is a duplicate.", and
  // A and B both remain entangled.
  std::set<MainMessagePort*> seen;
  for (size_t i = 0; i < ports.size(); ++i) {
    MainMessagePort* port = ports[i].second;
    const char* detail = nullptr;
    if (!port) {
      detail = names::kNullDetail;
    } else if (!port->IsEntangled()) {
      detail = names::kNotEntangledDetail;
    } else if (!seen.insert(port).second) {
      detail = names::kDuplicateDetail;
    }
    if (detail) {
      JsErrorRaiser(isolate).RaiseError(
          names::kPortIndexPrefix + std::to_string(i) + " is " + detail + ".");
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
std::vector<MainMessagePort::PortAndObject> PortTransfer::PortsToArray(
    v8::Isolate* isolate,
    std::vector<blink::MessagePortChannel>& channels) {
  std::vector<MainMessagePort::PortAndObject> ports;
  for (blink::MessagePortChannel& channel : channels) {
    MainMessagePort::PortAndObject port = MainMessagePort::Create(isolate);
    // A port that can't be created is skipped, so the result may be shorter than the input: three
    // channels with one failure give two ports, and later ones move down an index.
    if (!port.second) {
      continue;
    }
    port.second->Entangle(blink::MessagePortDescriptor(
        channel.ReleaseHandle(), std::array<uint8_t, 16>{}, 0));
    ports.push_back(port);
  }
  channels.clear();
  return ports;
}

namespace {

v8::Local<v8::Object> NewChannel(v8::Isolate* isolate) {
  return MainMessagePort::CreateChannel(isolate);
}

void FillMessageChannelExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kNewChannel, &NewChannel);
}

node::node_module g_message_channel_record = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillMessageChannelExports>);

}  // namespace

void RegisterMessageChannelModule() {
  RegisterModuleBinding(&g_message_channel_record);
}

}  // namespace vireo
