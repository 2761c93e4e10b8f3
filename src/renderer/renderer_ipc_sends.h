#ifndef SRC_RENDERER_RENDERER_IPC_SENDS_H_
#define SRC_RENDERER_RENDERER_IPC_SENDS_H_

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <vector>

#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

// The five sends of the page-side IPC objects (a frame's and a preload
// realm's) over one renderer-to-main remote. Each reads the call's
// arguments after its receiver, throws for bad ones or an unbound remote
// (the 44-character frame-gone error) and sets the call's result. Thread of
// the calling context.
namespace vireo::renderer_ipc_sends {

using Remote = mojo::AssociatedRemote<mojom::RendererToMainIpc>;

// (internal, channel, arguments)
void SendOneWay(Remote& remote,
                const v8::FunctionCallbackInfo<v8::Value>& info);
// (internal, channel, arguments) -> the answer, or null when the browser
// side went before answering.
void SendBlocking(Remote& remote,
                  const v8::FunctionCallbackInfo<v8::Value>& info);
// (channel, arguments)
void SendToEmbedderFrame(Remote& remote,
                         const v8::FunctionCallbackInfo<v8::Value>& info);
// (internal, channel, arguments) -> a promise of the answer.
void Request(Remote& remote, const v8::FunctionCallbackInfo<v8::Value>& info);
// True, with the elements in `list`, when `value` is an array whose every
// element (read in the current context) is an object; false, and `list`
// left as it was, otherwise.
bool ConvertPortTransferList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<v8::Local<v8::Object>>* list);

// (channel, message, optional transfer list of ports)
void PostWithPorts(Remote& remote,
                   const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace vireo::renderer_ipc_sends

#endif  // SRC_RENDERER_RENDERER_IPC_SENDS_H_
