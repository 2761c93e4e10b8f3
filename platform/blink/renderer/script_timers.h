#ifndef PLATFORM_BLINK_RENDERER_SCRIPT_TIMERS_H_
#define PLATFORM_BLINK_RENDERER_SCRIPT_TIMERS_H_

#include <v8.h>

#include <map>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"

namespace blink {

// The `setTimeout`/`setInterval` records of one global scope: each fires
// in a task of its own on the current thread, in the context it was set
// in, until it is cleared or the table goes.
class ScriptTimers {
 public:
  // Told of what a timer's callback threw, in the timer's context.
  using ExceptionReporter =
      base::RepeatingCallback<void(v8::Local<v8::Context> context,
                                   v8::Local<v8::Value> exception)>;

  explicit ScriptTimers(ExceptionReporter report_exception);
  ScriptTimers(const ScriptTimers&) = delete;
  ScriptTimers& operator=(const ScriptTimers&) = delete;
  ~ScriptTimers();

  // The timer's id, never 0.
  int Set(v8::Local<v8::Context> context,
          v8::Local<v8::Function> callback,
          int delay_ms,
          bool repeats);
  void Clear(int id);
  void ClearAll();

 private:
  struct Record {
    v8::Global<v8::Context> context;
    v8::Global<v8::Function> callback;
    int delay_ms = 0;
    bool repeats = false;
  };

  void Post(int id, int delay_ms);
  void Fire(int id);

  // The isolate of the contexts timers are set in.
  v8::Isolate* isolate_ = nullptr;
  const ExceptionReporter report_exception_;
  std::map<int, Record> records_;
  int next_id_ = 1;
  base::WeakPtrFactory<ScriptTimers> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SCRIPT_TIMERS_H_
