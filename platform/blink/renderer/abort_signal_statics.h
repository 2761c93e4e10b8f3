#ifndef PLATFORM_BLINK_RENDERER_ABORT_SIGNAL_STATICS_H_
#define PLATFORM_BLINK_RENDERER_ABORT_SIGNAL_STATICS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Puts `AbortSignal.abort`, `timeout`, `any` and `throwIfAborted` on the
// `AbortSignal`
// of `context`, a world of a page, where it lacks them (a Node-enabled
// world keeps Node's own).
void InstallAbortSignalStatics(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_ABORT_SIGNAL_STATICS_H_
