#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// StaticRange, AnimationEvent, TransitionEvent, the MessagePort and
// IdleDeadline interfaces, crossOriginIsolated, a shadow root's mode,
// XMLDocument and navigator.locks in a world of a frame.
void InstallPageWebApis(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEB_APIS_H_
