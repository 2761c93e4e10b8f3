#ifndef PLATFORM_BLINK_RENDERER_EXECUTION_CONTEXT_H_
#define PLATFORM_BLINK_RENDERER_EXECUTION_CONTEXT_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// What kind of global scope a context of the engine belongs to.
enum class ExecutionContextKind {
  kNone = 0,  // Not a context of the engine.
  kWindow,
  kDedicatedWorker,
  kSharedWorker,
  kServiceWorker,
  // The second context the embedder makes in a service worker's isolate.
  kPreloadRealm,
};

// Embedder-data slots the engine keeps in every context it makes: the
// kind, and the global-scope object that owns a worker's or a realm's
// context. Slot 5 and above stay the embedder's.
inline constexpr int kExecutionContextKindSlot = 3;
inline constexpr int kGlobalScopeSlot = 4;
inline constexpr int kEngineSlotCount = 6;

// Tags `context` (which has at least `kEngineSlotCount` slots).
void SetExecutionContextKind(v8::Local<v8::Context> context,
                             ExecutionContextKind kind);
// kNone for a context the engine did not tag.
ExecutionContextKind ExecutionContextKindOf(v8::Local<v8::Context> context);
// The engine's worklets that run on the page's main thread; this engine
// makes none, so no context is one.
bool IsMainThreadWorkletContext(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_EXECUTION_CONTEXT_H_
