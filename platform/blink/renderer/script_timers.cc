/*
 * Runs script callbacks after a delay, once or repeatedly. Each posted task carries only an id and
 * a weak pointer to the table. Firing looks the id up again, so clearing a timer just erases its
 * record and lets the task find nothing.
 */
#include "platform/blink/renderer/script_timers.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"

namespace blink {

ScriptTimers::ScriptTimers(ExceptionReporter report_exception)
    : report_exception_(std::move(report_exception)) {}

ScriptTimers::~ScriptTimers() = default;

int ScriptTimers::Set(v8::Local<v8::Context> context,
                      v8::Local<v8::Function> callback,
                      int delay_ms,
                      bool repeats) {
  isolate_ = context->GetIsolate();
  // Ids count upwards and are not reused after a clear, so a late task for a cleared timer cannot
  // fire a newer one.
  const int id = next_id_++;
  Record& record = records_[id];
  record.context.Reset(isolate_, context);
  record.callback.Reset(isolate_, callback);
  record.delay_ms = delay_ms;
  record.repeats = repeats;
  Post(id, delay_ms);
  return id;
}

void ScriptTimers::Clear(int id) {
  records_.erase(id);
}

void ScriptTimers::ClearAll() {
  records_.clear();
}

void ScriptTimers::Post(int id, int delay_ms) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&ScriptTimers::Fire, weak_factory_.GetWeakPtr(), id),
      base::Milliseconds(delay_ms));
}

void ScriptTimers::Fire(int id) {
  auto found = records_.find(id);
  if (found == records_.end()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  // Both locals are taken before the record can be erased, because erasing drops the handles it
  // holds and the callback may clear the table.
  v8::Local<v8::Context> context = found->second.context.Get(isolate_);
  v8::Local<v8::Function> callback = found->second.callback.Get(isolate_);
  // The next turn is posted before the callback runs, which may clear it.
  if (found->second.repeats) {
    Post(id, found->second.delay_ms);
  } else {
    records_.erase(found);
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // A terminated script also returns empty, but that is not an exception the page threw, so it is
  // not reported.
  if (callback->Call(context, context->Global(), 0, nullptr).IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    report_exception_.Run(context, try_catch.Exception());
  }
}

}  // namespace blink
