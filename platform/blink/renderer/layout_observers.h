#ifndef PLATFORM_BLINK_RENDERER_LAYOUT_OBSERVERS_H_
#define PLATFORM_BLINK_RENDERER_LAYOUT_OBSERVERS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include "platform/blink/renderer/first_read_globals.h"

namespace blink {

// Puts `IntersectionObserver`, `ResizeObserver`, their entry classes and
// `DOMRectReadOnly`/`DOMRect` (where the world lacks them) on the global
// of `context`, a world of a page: each world its own classes. They read
// the document's layout through the world's own element members and
// deliver in the world's animation frames, so a hidden page's observers
// wait with its frames. Made now, or when the world first reads one.
void InstallLayoutObservers(v8::Local<v8::Context> context,
                            InstallTime time = InstallTime::kNow);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_LAYOUT_OBSERVERS_H_
