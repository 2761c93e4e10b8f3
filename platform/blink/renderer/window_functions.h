#ifndef PLATFORM_BLINK_RENDERER_WINDOW_FUNCTIONS_H_
#define PLATFORM_BLINK_RENDERER_WINDOW_FUNCTIONS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Puts `queueMicrotask` and `structuredClone` on the global of `context`,
// a window context of a world: functions of that world, whose results
// and callbacks stay in it.
void InstallWindowFunctions(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WINDOW_FUNCTIONS_H_
