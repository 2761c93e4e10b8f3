#ifndef PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_
#define PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <string>

namespace blink {

class WebLocalFrame;

// `BroadcastChannel` in a world of a frame. A message goes to every other
// open channel of its name of the frame's origin: in the frames of this
// renderer at once, in other renderers through the browser.
void InstallBroadcastChannel(v8::Local<v8::Context> context);

// A message (`data`, a structured clone) on the channel `name` from a
// document of `origin`: every open channel of that name in the worlds of
// `frame` but `sender` hears it, when `origin` is the frame's origin.
// `sender` is null for a message from elsewhere.
void DeliverBroadcast(WebLocalFrame* frame,
                      const std::string& origin,
                      const std::string& name,
                      const std::string& data,
                      const v8::Local<v8::Value>* sender);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_BROADCAST_CHANNELS_H_
