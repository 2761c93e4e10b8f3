#ifndef PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_
#define PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <string>

namespace blink {

class WebLocalFrame;
class WorkerThread;

// `BroadcastChannel` in a world of a frame. A message goes to every other
// open channel of its name of the frame's origin: in the frames of this
// renderer at once, in other renderers through the browser.
void InstallBroadcastChannel(v8::Local<v8::Context> context);
// The same in a dedicated worker's `context`: a message reaches the
// worker's other channels at once and goes to its owner's thread (see
// WorkerGlobalScope::PostBroadcast), which hands it on as its frame's.
void InstallWorkerBroadcastChannel(v8::Local<v8::Context> context);

// A message (`data`, a structured clone) on the channel `name` from a
// document of `origin`: every open channel of that name in the worlds of
// `frame` but `sender` hears it, when `origin` is the frame's origin.
// `sender` is null for a message from elsewhere. The frame's dedicated
// workers of that origin hear it too, but `sender_worker`.
void DeliverBroadcast(WebLocalFrame* frame,
                      const std::string& origin,
                      const std::string& name,
                      const std::string& data,
                      const v8::Local<v8::Value>* sender,
                      const WorkerThread* sender_worker = nullptr);
// The same for the channels of one context (a world's or a worker's).
void DeliverBroadcastInContext(v8::Local<v8::Context> context,
                               const std::string& origin,
                               const std::string& name,
                               const std::string& data,
                               const v8::Local<v8::Value>* sender);
// A message a dedicated worker of `frame` (`sender`) posted with its
// frame's `origin`: every other channel of that origin in this renderer
// hears it, and the browser takes it to other renderers as the frame's.
void RelayWorkerBroadcast(WebLocalFrame* frame,
                          const std::string& origin,
                          const std::string& name,
                          const std::string& data,
                          const WorkerThread* sender);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_
