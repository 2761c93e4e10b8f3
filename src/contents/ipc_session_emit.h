#ifndef SRC_CONTENTS_IPC_SESSION_EMIT_H_
#define SRC_CONTENTS_IPC_SESSION_EMIT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string>

#include "platform/blink/public/common/messaging/cloneable_message.h"

namespace vireo {

// Emits `event_name` on a session's script object with (event, channel,
// the message's value) and, for a message carrying ports, the ports as
// main-process ports. Runs in the current context.
void EmitIpcOnSession(v8::Isolate* isolate,
                      v8::Local<v8::Object> session_object,
                      const char* event_name,
                      v8::Local<v8::Object> event,
                      const std::string& channel,
                      blink::CloneableMessage& payload,
                      blink::TransferableMessage* transferable);

}  // namespace vireo

#endif  // SRC_CONTENTS_IPC_SESSION_EMIT_H_
