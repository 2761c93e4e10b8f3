/*
 * Gives script in a utility process its end of the message port shared with the parent. One
 * MainProcessPort, made on first use, holds the pipe through a connector, and the module's export
 * hands out its script object. Entangle installs a port with delivery paused; Start lets messages
 * flow into Accept, which turns them into events on the wrapper, while PostMessage sends the other
 * way. Close, called directly or on a pipe error, is final, because nothing sets port_closed_ back
 * to false.
 */
#include "src/utility/main_process_port.h"

#include <node.h>
#include <v8-context.h>
#include <v8-object.h>

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/messaging/port_connector_message.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/browser/main_message_port.h"
#include "src/utility/utility_names.h"

namespace vireo {
namespace {

namespace names = utility_names;

// A plain pointer: GetInstance sets it and the destructor clears it, so a call after destruction
// makes a new port instead of returning a dangling one.
MainProcessPort* g_instance = nullptr;

v8::Local<v8::Value> GetPortObject(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper =
      MainProcessPort::GetInstance()->GetWrapper(isolate);
  // An empty handle is not a value script can be given, so it gets undefined instead.
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

void FillPortExports(v8::Isolate* isolate,
                     v8::Local<v8::Context> /*context*/,
                     v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetPortFunction, &GetPortObject);
}

node::node_module g_port_module =
    VIREO_MODULE_BINDING_RECORD(names::kPortModuleName,
                                InitializeModuleBinding<&FillPortExports>);

}  // namespace

gin::WrapperInfo MainProcessPort::kWrapperInfo;

// static
MainProcessPort* MainProcessPort::GetInstance() {
  if (!g_instance) {
    g_instance = new MainProcessPort;
  }
  return g_instance;
}

MainProcessPort::MainProcessPort() = default;

v8::Local<v8::Object> MainProcessPort::GetWrapper(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty() && pin_.IsEmpty()) {
    pin_.Reset(isolate, wrapper);
  }
  return wrapper;
}

MainProcessPort::~MainProcessPort() {
  pin_.Reset();
  port_.Reset();
  connector_.reset();
  if (g_instance == this) {
    g_instance = nullptr;
  }
}

// After a pipe error the connector still exists until Close runs, so its presence alone does not
// mean that the port works.
bool MainProcessPort::IsEntangled() const {
  return connector_ && !connector_->encountered_error();
}

void MainProcessPort::Entangle(blink::MessagePortDescriptor port) {
  port_.Reset();
  port_ = std::move(port);
  connector_.reset();
  // The connector takes the pipe handle out of port_, which is why Close has to hand the pipe back
  // to the descriptor.
  connector_ = std::make_unique<mojo::Connector>(port_.TakeHandleToEntangle());
  // Held in the pipe until the script starts delivery.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // The connector goes before this object.
  connector_->set_connection_error_handler(
      base::BindOnce(&MainProcessPort::Close, base::Unretained(this)));
}

void MainProcessPort::Close() {
  // A call before the first Entangle leaves port_closed_ false, so a port can still be installed
  // later. A second call after a real close does nothing.
  if (port_closed_ || !connector_) {
    return;
  }
  // The pipe is taken back before the connector is destroyed, so that port_ is whole again when it
  // is reset.
  port_.GiveDisentangledHandle(connector_->PassMessagePipe());
  connector_.reset();
  port_.Reset();
  port_closed_ = true;
}

void MainProcessPort::PostMessage(v8::Local<v8::Value> value) {
  if (port_closed_ || !IsEntangled()) {
    return;
  }
  blink::TransferableMessage message;
  if (!SerializeForIpc(GetMainIsolate(), value, &message)) {
    return;
  }
  mojo::Message carrier = blink::EncodePortConnectorMessage(message);
  // The connector's Accept writes to the pipe; this class's own Accept is the receiving side.
  connector_->Accept(&carrier);
}

void MainProcessPort::Start() {
  if (!port_closed_ && IsEntangled()) {
    connector_->ResumeIncomingMethodCallProcessing();
  }
}

void MainProcessPort::Pause() {
  if (!port_closed_ && IsEntangled()) {
    connector_->PauseIncomingMethodCallProcessing();
  }
}

bool MainProcessPort::Accept(mojo::Message* message) {
  blink::TransferableMessage payload;
  // False is kept for a message that does not decode. Later failures return true: the message was
  // well formed, and only its delivery to script is given up.
  if (!blink::DecodePortConnectorMessage(message, &payload)) {
    return false;
  }
  v8::Isolate* isolate = GetMainIsolate();
  // The connector calls in from the message loop, not from script, so a handle scope must be
  // opened, and below a context entered, before objects can be made.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return true;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> event = v8::Object::New(isolate);
  v8::Local<v8::Value> data = DeserializeFromIpc(isolate, payload);
  MessagePortList ports = PortTransfer::PortsToArray(isolate, &payload.ports);
  // CreateDataProperty defines the property on the event itself, so setters on Object.prototype do
  // not run. FromMaybe(false) turns a thrown exception into false, and then no event is emitted.
  if (!event
           ->CreateDataProperty(context, gin::StringToSymbol(isolate, "data"),
                                data)
           .FromMaybe(false) ||
      !event
           ->CreateDataProperty(context, gin::StringToSymbol(isolate, "ports"),
                                PortListToV8(isolate, ports))
           .FromMaybe(false)) {
    return true;
  }
  EmitEventWithArgs(isolate, wrapper, names::kMessageEvent, event);
  return true;
}

// Script gets sending, starting and pausing. Close is not bound here, so it stays a matter for
// native code.
gin::ObjectTemplateBuilder MainProcessPort::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kPortTypeName};
  using P = MainProcessPort;
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo,
                                    names::kPortTypeName)
      .SetMethod(names::kPostMessageMethod,
                 CreateMethodTemplate(isolate, &P::PostMessage, options))
      .SetMethod(names::kPortStartMethod,
                 CreateMethodTemplate(isolate, &P::Start, options))
      .SetMethod(names::kPortPauseMethod,
                 CreateMethodTemplate(isolate, &P::Pause, options));
}

const char* MainProcessPort::GetTypeName() {
  return names::kPortTypeName;
}

void RegisterMainProcessPortModule() {
  RegisterModuleBinding(&g_port_module);
}

}  // namespace vireo
