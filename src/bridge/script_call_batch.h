#ifndef SRC_BRIDGE_SCRIPT_CALL_BATCH_H_
#define SRC_BRIDGE_SCRIPT_CALL_BATCH_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask-queue.h>
#include <v8-persistent-handle.h>

#include <optional>

#include "src/bridge/scoped_browser_locker.h"

namespace vireo {

// Native code that calls held script functions many times in one loop turn
// (a run of window messages) opens one around the run: the calls inside
// share its isolate lock, its entered context and its microtask scope
// instead of taking their own, so what a script observes stays as it was
// (microtasks still wait for the checkpoint after the turn). A batch opened
// inside another joins the outer one. A stack object on the isolate's
// thread.
class ScriptCallBatch {
 public:
  explicit ScriptCallBatch(v8::Isolate* isolate);
  ScriptCallBatch(const ScriptCallBatch&) = delete;
  ScriptCallBatch& operator=(const ScriptCallBatch&) = delete;
  ~ScriptCallBatch();

  // The outermost batch open for `isolate` on this thread; null when none.
  static ScriptCallBatch* Current(v8::Isolate* isolate);

  // The creation context of `function`, entered for the rest of the batch
  // when no other is; false when the batch already holds another context
  // (the call then takes its own scopes).
  bool EnterCreationContext(v8::Local<v8::Function> function,
                            v8::Local<v8::Context>* context);

 private:
  v8::Isolate* const isolate_;
  // Null while this batch is the outermost.
  ScriptCallBatch* const outer_;
  std::optional<ScopedBrowserLocker> locker_;
  std::optional<v8::HandleScope> handle_scope_;
  // The last function called, so that calling it again looks nothing up,
  // and the context entered for the batch.
  v8::Global<v8::Function> last_function_;
  v8::Global<v8::Context> context_;
  std::optional<v8::MicrotasksScope> microtasks_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_SCRIPT_CALL_BATCH_H_
