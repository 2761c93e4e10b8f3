#ifndef PLATFORM_BLINK_RENDERER_ANIMATION_FRAMES_H_
#define PLATFORM_BLINK_RENDERER_ANIMATION_FRAMES_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <map>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"

namespace blink {

// The frame's `requestAnimationFrame` and `requestIdleCallback` records,
// for every world of its document. Animation frames come at the display's
// refresh rate, every callback of one frame with the frame's time (on the
// document's `performance.now()` clock); while the page is hidden no frame
// comes, and the callbacks wait for it to be shown. Idle callbacks run in
// a task of their own once the frame's other work is done, with the time
// left before the next frame. Lives with its frame, on its thread.
class AnimationFrames {
 public:
  // Where the document's clock starts, in milliseconds of the monotonic
  // clock (`base::TimeTicks`).
  using Clock = base::RepeatingCallback<double()>;
  // Told of what a callback threw, in the callback's context.
  using ExceptionReporter =
      base::RepeatingCallback<void(v8::Local<v8::Context> context,
                                   v8::Local<v8::Value> exception)>;

  static constexpr double kDefaultRefreshRate = 60;

  AnimationFrames(Clock clock, ExceptionReporter report_exception);
  AnimationFrames(const AnimationFrames&) = delete;
  AnimationFrames& operator=(const AnimationFrames&) = delete;
  ~AnimationFrames();

  // Puts the four functions on the global of `context`, a world of the
  // frame's document.
  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: every callback is dropped.
  void ClearAll();
  // Frames stop while the page is hidden and start again when shown.
  void SetHidden(bool hidden);
  // Frames per second; a rate that is not positive keeps the default.
  void SetRefreshRate(double hertz);

  // The document's own step of a frame (its animations' update), run
  // before the frame's callbacks with the frame's time, when asked for.
  void SetDocumentStep(base::RepeatingCallback<void(double)> step);
  // Asks the next frame to run the document's step once.
  void RequestDocumentStep();

  // Asks the next frame to call the function argument once, after its
  // animation-frame callbacks: the layout observers' step.
  static void RequestObserverStep(
      const v8::FunctionCallbackInfo<v8::Value>& info);

 private:
  struct Record {
    v8::Global<v8::Context> context;
    v8::Global<v8::Function> callback;
    base::TimeTicks deadline;  // Of an idle callback with a timeout.
  };

  // The records of the frame whose world is calling; null once the frame
  // released that world (its functions may outlive it).
  static AnimationFrames* From(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RequestFrame(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CancelFrame(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RequestIdle(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CancelIdle(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void TimeRemaining(const v8::FunctionCallbackInfo<v8::Value>& info);

  base::TimeDelta Interval() const;
  void ScheduleFrame();
  void RunFrame();
  void ScheduleIdle();
  void RunIdle();
  // Calls `record`'s callback with `argument`, reporting what it throws.
  void Call(const Record& record, v8::Local<v8::Value> argument);

  const Clock clock_;
  const ExceptionReporter report_exception_;
  v8::Isolate* isolate_ = nullptr;
  std::map<int, Record> frames_;
  std::map<int, Record> idles_;
  std::vector<Record> observer_steps_;
  int next_frame_id_ = 1;
  int next_idle_id_ = 1;
  double refresh_rate_ = kDefaultRefreshRate;
  bool hidden_ = false;
  bool frame_scheduled_ = false;
  base::RepeatingCallback<void(double)> document_step_;
  bool document_step_wanted_ = false;
  bool idle_scheduled_ = false;
  // Frames fall on whole intervals from here.
  const base::TimeTicks frame_origin_ = base::TimeTicks::Now();
  base::TimeTicks next_frame_;
  base::WeakPtrFactory<AnimationFrames> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_ANIMATION_FRAMES_H_
