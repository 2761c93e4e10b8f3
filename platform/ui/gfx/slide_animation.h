#ifndef PLATFORM_UI_GFX_SLIDE_ANIMATION_H_
#define PLATFORM_UI_GFX_SLIDE_ANIMATION_H_

#include "platform/base/time/time.h"
#include "platform/base/timer/timer.h"

namespace gfx {

class SlideAnimation;

// Told of each step of an animation. Both do nothing by default.
class AnimationDelegate {
 public:
  virtual void AnimationProgressed(const SlideAnimation* /*animation*/) {}
  virtual void AnimationEnded(const SlideAnimation* /*animation*/) {}

 protected:
  virtual ~AnimationDelegate() = default;
};

// A value that slides between 0 (hidden) and 1 (shown) at a constant
// speed, a full slide taking the slide duration. A repeating timer of the
// current thread moves it one step a frame; without rich animations, or
// without a task runner to step on, it jumps to its end at once. UI thread
// only.
class SlideAnimation {
 public:
  static constexpr base::TimeDelta kDefaultSlideDuration =
      base::Milliseconds(120);
  // About sixty frames a second.
  static constexpr base::TimeDelta kFrameInterval = base::Milliseconds(16);

  // `delegate` may be null and outlives the animation.
  explicit SlideAnimation(AnimationDelegate* delegate);
  SlideAnimation(const SlideAnimation&) = delete;
  SlideAnimation& operator=(const SlideAnimation&) = delete;
  ~SlideAnimation();

  void SetSlideDuration(base::TimeDelta duration) { duration_ = duration; }
  // Slides towards 1, or towards 0, from where the value is.
  void Show();
  void Hide();
  // Stops where asked, without telling the delegate.
  void Reset(double value = 0);

  double GetCurrentValue() const { return value_; }
  bool is_animating() const { return timer_.IsRunning(); }
  // Whether the value goes, or went, to 1.
  bool IsShowing() const { return target_ == 1; }

 private:
  void SlideTo(double target);
  void Step();

  AnimationDelegate* const delegate_;
  base::TimeDelta duration_ = kDefaultSlideDuration;
  double value_ = 0;
  double start_value_ = 0;
  double target_ = 0;
  base::TimeTicks start_time_;
  base::RepeatingTimer timer_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_SLIDE_ANIMATION_H_
