/*
 * Delivers one IPC message to a session's script object by calling its emit method with the event
 * name, the event, the channel and the deserialized value. Arguments are collected in a vector
 * because their number varies.
 */
#include "src/contents/ipc_session_emit.h"

#include <span>
#include <vector>

#include "platform/gin/converter.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/browser/main_message_port.h"

namespace vireo {

void EmitIpcOnSession(v8::Isolate* isolate,
                      v8::Local<v8::Object> session_object,
                      const char* event_name,
                      v8::Local<v8::Object> event,
                      const std::string& channel,
                      blink::CloneableMessage& payload,
                      blink::TransferableMessage* transferable) {
  v8::Local<v8::Value> value = DeserializeFromIpc(isolate, payload);
  std::vector<v8::Local<v8::Value>> args = {
      gin::StringToV8(isolate, event_name), event,
      gin::StringToV8(isolate, channel), value};
  // The pointer alone decides: null gives four arguments, non-null gives five, even if the port
  // list turns out empty.
  if (transferable) {
    MessagePortList ports =
        PortTransfer::PortsToArray(isolate, &transferable->ports);
    args.push_back(PortListToV8(isolate, ports));
  }
  InvokeJsMethod(isolate, session_object, kEmitMethodName,
                 std::span<v8::Local<v8::Value>>(args));
}

}  // namespace vireo
