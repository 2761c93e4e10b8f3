// The frame's window and display facts reaching its document, and the
// resize step that tells the document its viewport changed.
#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cmath>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/blink/renderer/animation_frames.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// The list is [x, y, width, height]: a 800 by 600 rectangle at (10, 20) becomes [10, 20, 800,
// 600].
v8::Local<v8::Array> RectList(v8::Isolate* isolate, const gfx::Rect& rect) {
  v8::Local<v8::Value> values[] = {v8::Integer::New(isolate, rect.x()),
                                   v8::Integer::New(isolate, rect.y()),
                                   v8::Integer::New(isolate, rect.width()),
                                   v8::Integer::New(isolate, rect.height())};
  return v8::Array::New(isolate, values, 4);
}

}  // namespace

// Stores the facts before applying them, so a frame that has no document yet keeps them in
// page_screen_ for a later ApplyPageScreen.
void WebLocalFrame::SetPageScreen(const PageScreen& screen) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  page_screen_ = screen;
  // The negated test also catches NaN, which fails every comparison: a scale of 0, -2, NaN or
  // infinity becomes 1, and the script gets a finite positive number.
  if (!(std::isfinite(page_screen_.scale) && page_screen_.scale > 0)) {
    page_screen_.scale = 1;
  }
  ApplyPageScreen();
}

// Packs page_screen_ into one plain object for the realm's setScreen, whose answer decides whether
// a resize step is queued.
void WebLocalFrame::ApplyPageScreen() {
  if (!document_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document_->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> facts = v8::Object::New(isolate_);
  const auto set = [&](const char* key, v8::Local<v8::Value> value) {
    facts->Set(context, gin::StringToV8(isolate_, key), value).IsJust();
  };
  set("window", RectList(isolate_, page_screen_.window_bounds));
  set("screen", RectList(isolate_, page_screen_.screen_bounds));
  set("work", RectList(isolate_, page_screen_.work_area));
  set("colorDepth", v8::Integer::New(isolate_, page_screen_.color_depth));
  set("angle", v8::Integer::New(isolate_, page_screen_.rotation));
  set("scale", v8::Number::New(isolate_, page_screen_.scale));
  v8::Local<v8::Value> argv[] = {document_->window(), facts};
  // An orientation listener that throws is reported by its world.
  v8::Local<v8::Value> due;
  // Only the value true counts: a call that threw gives an empty result, and that or any other
  // value schedules nothing.
  ScheduleResizeStep(
      document_->realm()->Call("setScreen", 2, argv).ToLocal(&due) &&
      due->IsTrue());
}

// Merges requests: while one step is pending, further calls return at once, so several changes
// within one frame interval lead to a single run.
void WebLocalFrame::ScheduleResizeStep(bool due) {
  if (!due || resize_step_pending_) {
    return;
  }
  resize_step_pending_ = true;
  // The delay is one frame: 50 Hz gives 1000 / 50 = 20 ms. A rate of 0 or less takes the default,
  // which also keeps the division below away from zero.
  const double hertz = page_state_.refresh_rate > 0
                           ? page_state_.refresh_rate
                           : AnimationFrames::kDefaultRefreshRate;
  // Bound to a weak pointer, so the delayed task does nothing once the frame's factory is gone.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&WebLocalFrame::RunResizeStep,
                     resize_step_factory_.GetWeakPtr()),
      base::Milliseconds(1000.0 / hertz));
}

void WebLocalFrame::RunResizeStep() {
  // Cleared before the document check and before any script runs: the early return must not block
  // later steps, and a resize listener that causes another change can queue a new one.
  resize_step_pending_ = false;
  if (!document_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document_->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document_->window()};
  // A resize listener that throws is reported by its world.
  document_->realm()->Call("runResizeSteps", 1, argv).IsEmpty();
}

}  // namespace blink
