#ifndef PLATFORM_BLINK_RENDERER_MAIN_THREAD_ISOLATE_H_
#define PLATFORM_BLINK_RENDERER_MAIN_THREAD_ISOLATE_H_

#include <v8-isolate.h>

namespace blink {

// The renderer's one isolate, on its main thread. The embedder makes it
// on the process's one script platform (which the process's Node.js start
// then uses too) and publishes it here before the first frame; frames run
// their scripts in it. Null until then; main thread only.
v8::Isolate* MainThreadIsolate();
void SetMainThreadIsolate(v8::Isolate* isolate);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_MAIN_THREAD_ISOLATE_H_
