#ifndef PLATFORM_BLINK_RENDERER_PAGE_GLOBALS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_GLOBALS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Puts the small globals web code uses unguarded on `context`, a world of
// a page, over that world's own document: the `Image`, `Option` and
// `Audio` constructors, `CSS.supports` and `CSS.escape`, `reportError`,
// `PerformanceObserver`, `document.scrollingElement` and
// `navigator.sendBeacon`. Names the world already has stay.
void InstallPageGlobals(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_GLOBALS_H_
