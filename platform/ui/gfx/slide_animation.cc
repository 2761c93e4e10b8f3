/*
 * Moves a value linearly between 0 and 1 on a repeating timer. Progress is computed from elapsed
 * time since the slide began, so late ticks do not slow it down.
 */
#include "platform/ui/gfx/slide_animation.h"

#include <algorithm>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/gfx/animation.h"

namespace gfx {

SlideAnimation::SlideAnimation(AnimationDelegate* delegate)
    : delegate_(delegate) {}

SlideAnimation::~SlideAnimation() = default;

void SlideAnimation::Show() {
  SlideTo(1);
}

void SlideAnimation::Hide() {
  SlideTo(0);
}

void SlideAnimation::Reset(double value) {
  timer_.Stop();
  value_ = std::clamp(value, 0.0, 1.0);
  start_value_ = value_;
  target_ = value_;
}

void SlideAnimation::SlideTo(double target) {
  // Repeating Show or Hide must not restart a running slide or notify the delegate again.
  if (target == target_ && (is_animating() || value_ == target)) {
    return;
  }
  target_ = target;
  start_value_ = value_;
  start_time_ = base::TimeTicks::Now();
  // Step divides by the duration, so a non-positive one takes the immediate path.
  if (!Animation::ShouldRenderRichAnimation() || !duration_.is_positive() ||
      !base::SingleThreadTaskRunner::HasCurrentDefault()) {
    timer_.Stop();
    value_ = target_;
    if (delegate_) {
      delegate_->AnimationProgressed(this);
      delegate_->AnimationEnded(this);
    }
    return;
  }
  timer_.Start(
      FROM_HERE, kFrameInterval,
      base::BindRepeating(&SlideAnimation::Step, base::Unretained(this)));
}

void SlideAnimation::Step() {
  // This is a fraction of a full slide: 30 ms of 120 moves 0.25, taking 0.5 to 0.75.
  const double moved = (base::TimeTicks::Now() - start_time_) / duration_;
  value_ = target_ > start_value_ ? std::min(start_value_ + moved, target_)
                                  : std::max(start_value_ - moved, target_);
  // Exact comparison works because min and max return `target_` itself once it is reached.
  const bool ended = value_ == target_;
  if (ended) {
    timer_.Stop();
  }
  if (delegate_) {
    delegate_->AnimationProgressed(this);
    if (ended) {
      delegate_->AnimationEnded(this);
    }
  }
}

}  // namespace gfx
