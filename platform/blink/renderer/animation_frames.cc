/*
 * Runs a document's animation-frame, layout-observer and idle callbacks from tasks on the current
 * thread's runner. Requests from script store a record and make sure a task is pending; `RunFrame`
 * and `RunIdle` then take the records out and pass them to `Call`. Two flags keep at most one
 * frame task and one idle task pending. Callbacks may cancel, request more or destroy this object,
 * so both loops work from a list of ids, look each one up again and check a weak pointer after
 * every call.
 */
#include "platform/blink/renderer/animation_frames.h"

#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// The longest idle period a callback is given, as the standard caps it.
constexpr base::TimeDelta kMaxIdlePeriod = base::Milliseconds(50);

// Leaves an exception pending, so the caller has to return to script straight away.
void ThrowNotFunction(v8::Isolate* isolate, const char* method) {
  isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
      isolate, std::string("Failed to execute '") + method +
                   "' on 'Window': parameter 1 is not of type 'Function'.")));
}

}  // namespace

AnimationFrames::AnimationFrames(Clock clock,
                                 ExceptionReporter report_exception)
    : clock_(std::move(clock)),
      report_exception_(std::move(report_exception)) {}

AnimationFrames::~AnimationFrames() = default;

// May run for several worlds of one document, which then share the records and the id counters. It
// also sets `isolate_`, which running a frame or an idle period depends on, so it has to come
// before either.
void AnimationFrames::Install(v8::Local<v8::Context> context) {
  isolate_ = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"requestAnimationFrame", &RequestFrame},
      {"cancelAnimationFrame", &CancelFrame},
      {"requestIdleCallback", &RequestIdle},
      {"cancelIdleCallback", &CancelIdle},
  };
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    if (v8::Function::New(context, callback, v8::Local<v8::Value>(), 1,
                          v8::ConstructorBehavior::kThrow)
            .ToLocal(&function)) {
      function->SetName(gin::StringToV8(isolate_, name));
      global->Set(context, gin::StringToV8(isolate_, name), function)
          .FromMaybe(false);
    }
  }
}

// Tasks already posted are not withdrawn; they find nothing to run and return. The id counters go
// on, so an id kept from before cannot cancel a newer callback.
void AnimationFrames::ClearAll() {
  document_step_wanted_ = false;
  frames_.clear();
  observer_steps_.clear();
  idles_.clear();
}

void AnimationFrames::SetHidden(bool hidden) {
  hidden_ = hidden;
  // A frame task that fires while hidden returns without touching the records, and requests made
  // meanwhile post none, so showing the page has to schedule the frame for whatever is waiting.
  if (!hidden_ &&
      (document_step_wanted_ || !frames_.empty() || !observer_steps_.empty())) {
    ScheduleFrame();
  }
}

void AnimationFrames::SetDocumentStep(
    base::RepeatingCallback<void(double)> step) {
  document_step_ = std::move(step);
}

void AnimationFrames::RequestDocumentStep() {
  document_step_wanted_ = true;
  ScheduleFrame();
}

void AnimationFrames::SetRefreshRate(double hertz) {
  // NaN fails the first comparison, so it ends up at the default as zero, negative and infinite
  // rates do.
  refresh_rate_ =
      hertz > 0 && std::isfinite(hertz) ? hertz : kDefaultRefreshRate;
}

// static
AnimationFrames* AnimationFrames::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  WebLocalFrame* frame =
      WebLocalFrame::FrameForContext(info.GetIsolate()->GetCurrentContext());
  return frame ? frame->animation_frames_.get() : nullptr;
}

// static
void AnimationFrames::RequestFrame(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    ThrowNotFunction(isolate, "requestAnimationFrame");
    return;
  }
  AnimationFrames* self = From(info);
  if (!self) {
    // Ids start at 1, so 0 never names a real request.
    info.GetReturnValue().Set(0);
    return;
  }
  const int id = self->next_frame_id_++;
  Record& record = self->frames_[id];
  record.context.Reset(isolate, isolate->GetCurrentContext());
  record.callback.Reset(isolate, info[0].As<v8::Function>());
  self->ScheduleFrame();
  info.GetReturnValue().Set(id);
}

// static
void AnimationFrames::RequestObserverStep(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  AnimationFrames* self = From(info);
  if (!self || info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  // Observer steps get no id and cannot be cancelled one by one; they run in the order they were
  // asked for.
  Record& record = self->observer_steps_.emplace_back();
  record.context.Reset(isolate, isolate->GetCurrentContext());
  record.callback.Reset(isolate, info[0].As<v8::Function>());
  self->ScheduleFrame();
}

// static
void AnimationFrames::CancelFrame(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnimationFrames* self = From(info);
  // Other values are ignored, and an unknown id erases nothing. Cancelling from inside a frame
  // works too, since `RunFrame` looks each id up just before calling it.
  if (self && info.Length() > 0 && info[0]->IsInt32()) {
    self->frames_.erase(info[0].As<v8::Int32>()->Value());
  }
}

// static
void AnimationFrames::RequestIdle(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    ThrowNotFunction(isolate, "requestIdleCallback");
    return;
  }
  double timeout = 0;
  // Reading and converting `timeout` can run page code, so it happens before the records are
  // looked up; a pointer taken earlier might be stale afterwards. If either throws, the exception
  // is left for the caller and nothing is recorded.
  if (info.Length() > 1 && info[1]->IsObject()) {
    v8::Local<v8::Value> value;
    if (!info[1]
             .As<v8::Object>()
             ->Get(context, gin::StringToV8(isolate, "timeout"))
             .ToLocal(&value) ||
        (!value->IsUndefined() && !value->NumberValue(context).To(&timeout))) {
      return;
    }
  }
  AnimationFrames* self = From(info);
  if (!self) {
    info.GetReturnValue().Set(0);
    return;
  }
  const int id = self->next_idle_id_++;
  Record& record = self->idles_[id];
  record.context.Reset(isolate, context);
  record.callback.Reset(isolate, info[0].As<v8::Function>());
  // Milliseconds become whole microseconds: 1.5 gives 1500. Without a usable timeout the deadline
  // stays null, and the callback never reports having timed out.
  if (timeout > 0 && std::isfinite(timeout)) {
    record.deadline = base::TimeTicks::Now() +
                      base::Microseconds(static_cast<int64_t>(timeout * 1000));
  }
  self->ScheduleIdle();
  info.GetReturnValue().Set(id);
}

// static
void AnimationFrames::CancelIdle(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnimationFrames* self = From(info);
  if (self && info.Length() > 0 && info[0]->IsInt32()) {
    self->idles_.erase(info[0].As<v8::Int32>()->Value());
  }
}

base::TimeDelta AnimationFrames::Interval() const {
  // The fraction is cut off: 60 frames per second gives 16666 microseconds.
  return base::Microseconds(static_cast<int64_t>(1e6 / refresh_rate_));
}

void AnimationFrames::ScheduleFrame() {
  if (frame_scheduled_ || hidden_) {
    return;
  }
  // The next whole interval from the origin, after the last frame.
  const base::TimeTicks now = base::TimeTicks::Now();
  const base::TimeDelta interval = Interval();
  const int64_t passed = (now - frame_origin_).InMicroseconds();
  // With an interval of 16666 microseconds and 40000 passed, the division gives 2, so the next
  // frame is due at 3 * 16666 = 49998 after the origin.
  base::TimeTicks next =
      frame_origin_ +
      base::Microseconds((passed / interval.InMicroseconds() + 1) *
                         interval.InMicroseconds());
  // Keeps frame times strictly rising when the computed slot is not later than the last one, as
  // when a task runs a little early or the rate was just raised.
  if (next <= next_frame_) {
    next = next_frame_ + interval;
  }
  next_frame_ = next;
  frame_scheduled_ = true;
  // The weak pointer turns the task into a no-op if this object is gone by then.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&AnimationFrames::RunFrame, weak_factory_.GetWeakPtr()),
      next - now);
}

void AnimationFrames::RunFrame() {
  // Cleared before anything runs, so that a request made by a callback can post the next frame.
  frame_scheduled_ = false;
  if (hidden_ ||
      (!document_step_wanted_ && frames_.empty() && observer_steps_.empty())) {
    return;
  }
  // The callbacks requested until now; those they request wait for the
  // next frame, those they cancel do not run.
  std::vector<int> ids;
  for (const auto& [id, record] : frames_) {
    ids.push_back(id);
  }
  // The time below comes from the moment the frame was due, not from when the task really ran. It
  // has to be worked out before any callback, because a request made by one moves `next_frame_`
  // on. A frame due at 5000 ms, with a document clock starting at 3000, gets 2000.
  v8::HandleScope handle_scope(isolate_);
  // The frame's time is its start, on the document's clock.
  v8::Local<v8::Value> time = v8::Number::New(
      isolate_,
      (next_frame_ - base::TimeTicks()).InMillisecondsF() - clock_.Run());
  base::WeakPtr<AnimationFrames> alive = weak_factory_.GetWeakPtr();
  // The document's animations first, so that the callbacks see their
  // styles and events of this frame.
  if (document_step_wanted_ && document_step_) {
    // Reset before the step runs, so that a step asking for another one is not forgotten.
    document_step_wanted_ = false;
    document_step_.Run(time.As<v8::Number>()->Value());
    if (!alive) {
      return;
    }
  }
  for (int id : ids) {
    // An earlier callback of this frame may have cancelled this one. The map is ordered by id, so
    // callbacks run in the order they were requested.
    auto found = frames_.find(id);
    if (found == frames_.end()) {
      continue;
    }
    // Moved out and erased first: the callback may change the map or destroy this object, and the
    // local record stays valid through both.
    Record record = std::move(found->second);
    frames_.erase(found);
    Call(record, time);
    if (!alive) {
      return;
    }
  }
  // Then the observers, over the layout those callbacks left; a step
  // asked for from now on waits for the next frame.
  std::vector<Record> steps = std::move(observer_steps_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before steps add to
  // it.
  observer_steps_.clear();
  for (const Record& step : steps) {
    Call(step, time);
    if (!alive) {
      return;
    }
  }
  if (document_step_wanted_ || !frames_.empty() || !observer_steps_.empty()) {
    ScheduleFrame();
  }
  if (!idles_.empty()) {
    ScheduleIdle();
  }
}

// Unlike frames, idle work is not held back while the page is hidden.
void AnimationFrames::ScheduleIdle() {
  if (idle_scheduled_) {
    return;
  }
  idle_scheduled_ = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&AnimationFrames::RunIdle, weak_factory_.GetWeakPtr()));
}

void AnimationFrames::RunIdle() {
  idle_scheduled_ = false;
  if (idles_.empty()) {
    return;
  }
  // Idle until the next frame when one is due, else for the longest
  // period.
  const base::TimeTicks now = base::TimeTicks::Now();
  base::TimeTicks end = now + kMaxIdlePeriod;
  // With a frame due in 10 ms the period ends after 10 ms; with none due it lasts the full 50. All
  // callbacks of this run share that end, and those reached after it still run, with no time
  // remaining.
  if (frame_scheduled_) {
    end = std::min(end, next_frame_);
  }
  // Callbacks requested from here on are not in the list and wait for another idle task.
  std::vector<int> ids;
  for (const auto& [id, record] : idles_) {
    ids.push_back(id);
  }
  v8::HandleScope handle_scope(isolate_);
  base::WeakPtr<AnimationFrames> alive = weak_factory_.GetWeakPtr();
  for (int id : ids) {
    auto found = idles_.find(id);
    if (found == idles_.end()) {
      continue;
    }
    Record record = std::move(found->second);
    idles_.erase(found);
    v8::Local<v8::Context> context = record.context.Get(isolate_);
    v8::Context::Scope context_scope(context);
    // Checked for each callback just before its call, so time spent in earlier callbacks counts
    // towards its timeout.
    const bool timed_out =
        !record.deadline.is_null() && base::TimeTicks::Now() >= record.deadline;
    // The deadline object: `timeRemaining()` counts down to the period's
    // end (nothing once the callback's timeout passed).
    v8::Local<v8::Object> deadline = v8::Object::New(isolate_);
    v8::Local<v8::Function> remaining;
    // The end is in milliseconds of the monotonic clock, and 0 lies before any current reading, so
    // a timed-out callback sees no time left.
    const double end_ms =
        timed_out ? 0 : (end - base::TimeTicks()).InMillisecondsF();
    if (!v8::Function::New(context, &TimeRemaining,
                           v8::Number::New(isolate_, end_ms), 0,
                           v8::ConstructorBehavior::kThrow)
             .ToLocal(&remaining)) {
      continue;
    }
    deadline
        ->Set(context, gin::StringToV8(isolate_, "timeRemaining"), remaining)
        .FromMaybe(false);
    deadline
        ->Set(context, gin::StringToV8(isolate_, "didTimeout"),
              v8::Boolean::New(isolate_, timed_out))
        .FromMaybe(false);
    Call(record, deadline);
    if (!alive) {
      return;
    }
  }
}

// static
void AnimationFrames::TimeRemaining(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The end travels as the function's own data, so script may keep the function and call it after
  // this object is gone. Past the end the difference is negative and becomes 0.
  const double end_ms = info.Data().As<v8::Number>()->Value();
  const double now_ms =
      (base::TimeTicks::Now() - base::TimeTicks()).InMillisecondsF();
  info.GetReturnValue().Set(std::max(0.0, end_ms - now_ms));
}

// Runs the callback in the world that requested it, with that world's global as `this`. An
// exception is caught and reported here, so the callbacks after it still run.
void AnimationFrames::Call(const Record& record,
                           v8::Local<v8::Value> argument) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = record.context.Get(isolate_);
  v8::Local<v8::Function> callback = record.callback.Get(isolate_);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {argument};
  // Terminated execution also returns empty, but it is not an error of the page and is not
  // reported.
  if (callback->Call(context, context->Global(), 1, argv).IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    report_exception_.Run(context, try_catch.Exception());
  }
}

}  // namespace blink
