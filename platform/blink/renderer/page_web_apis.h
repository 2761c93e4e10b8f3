#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <cstdint>
#include <string>

namespace blink {

// StaticRange, AnimationEvent, TransitionEvent, the MessagePort and
// IdleDeadline interfaces, crossOriginIsolated, a shadow root's mode,
// XMLDocument and navigator.locks in a world of a frame.
void InstallPageWebApis(v8::Local<v8::Context> context);

class WebLocalFrame;

// Hands the browser's answer to web-lock request `id` to the world of
// `frame` that asked.
void DeliverWebLock(WebLocalFrame* frame,
                    uint32_t id,
                    const std::string& answer);
// The same for one world or worker scope; false when it did not ask.
bool DeliverWebLockInContext(v8::Local<v8::Context> context,
                             uint32_t id,
                             const std::string& answer);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_
