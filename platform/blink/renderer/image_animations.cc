/*
 * Keeps the animated images of a page by URL and moves each through its frames on time. One
 * delayed task serves them all: Schedule posts it for the earliest due frame, and OnDue steps what
 * is due and schedules again. Adding an image or changing the policy or visibility alters the same
 * state, then reschedules. Painting code can ask Current for the frame to show.
 */
#include "platform/blink/renderer/image_animations.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace blink {
namespace {

base::TimeDelta DurationOf(const gfx::ImageFrames& image, size_t index) {
  return base::Milliseconds(image.frames[index].duration_ms);
}

// Past this much lateness an animation picks up from now rather than
// running through every frame it missed.
constexpr base::TimeDelta kLongestCatchUp = base::Seconds(1);

}  // namespace

ImageAnimations::Animation::Animation() = default;
ImageAnimations::Animation::Animation(Animation&&) = default;
ImageAnimations::Animation& ImageAnimations::Animation::operator=(Animation&&) =
    default;
ImageAnimations::Animation::~Animation() = default;

ImageAnimations::ImageAnimations() = default;
ImageAnimations::~ImageAnimations() = default;

void ImageAnimations::Add(const std::string& url, gfx::ImageFrames image) {
  // A still image also drops an older animation under the same URL, so Current then gives null for
  // it.
  if (image.frames.size() < 2) {
    animations_.erase(url);
    return;
  }
  Animation animation;
  animation.image = std::move(image);
  // Has to follow the move above, as it reads the first frame's duration.
  Restart(&animation, base::TimeTicks::Now());
  animations_.insert_or_assign(url, std::move(animation));
  Schedule();
}

// The pointer leads into the stored frames, so it must not be kept past the next Add for the same
// URL.
const SkBitmap* ImageAnimations::Current(const std::string& url) const {
  auto found = animations_.find(url);
  return found == animations_.end()
             ? nullptr
             : &found->second.image.frames[found->second.index].bitmap;
}

int ImageAnimations::FrameIndexForTesting(const std::string& url) const {
  auto found = animations_.find(url);
  return found == animations_.end() ? -1
                                    : static_cast<int>(found->second.index);
}

void ImageAnimations::SetPolicy(ImageAnimationPolicy policy) {
  if (policy == policy_) {
    return;
  }
  const base::TimeTicks now = base::TimeTicks::Now();
  const ImageAnimationPolicy old = policy_;
  policy_ = policy;
  for (auto& [url, animation] : animations_) {
    const bool more_plays = animation.image.plays == 0 ||
                            animation.plays_done < animation.image.plays;
    // An image with 3 plays that ended under kAnimateOnce has 1 done, so kAnimate starts it over;
    // one that has done all 3 stays ended. Going from kAnimate to kAnimateOnce restarts nothing,
    // and the play under way becomes the last.
    if (policy == ImageAnimationPolicy::kNoAnimation ||
        old == ImageAnimationPolicy::kNoAnimation ||
        (animation.ended && more_plays &&
         policy == ImageAnimationPolicy::kAnimate)) {
      // Held on the first frame, or free to play again from it.
      Restart(&animation, now);
    }
  }
  Schedule();
}

void ImageAnimations::SetHidden(bool hidden) {
  if (hidden == hidden_) {
    return;
  }
  const base::TimeTicks now = base::TimeTicks::Now();
  for (auto& [url, animation] : animations_) {
    // Hiding saves the time left and showing counts it from now: a frame due in 30 ms when hidden
    // is due 30 ms after it is shown again. An overdue one is due at once.
    if (hidden) {
      animation.left =
          animation.due > now ? animation.due - now : base::TimeDelta();
    } else {
      animation.due = now + animation.left;
    }
  }
  hidden_ = hidden;
  Schedule();
}

bool ImageAnimations::Runs(const Animation& animation) const {
  return !hidden_ && !animation.ended &&
         policy_ != ImageAnimationPolicy::kNoAnimation;
}

void ImageAnimations::Restart(Animation* animation, base::TimeTicks now) {
  animation->index = 0;
  animation->plays_done = 0;
  animation->ended = false;
  // `left` is set as well as `due`, so an animation started while hidden gets its first frame's
  // full time once shown.
  animation->left = DurationOf(animation->image, 0);
  animation->due = now + animation->left;
}

void ImageAnimations::Step(Animation* animation) {
  if (animation->index + 1 < animation->image.frames.size()) {
    ++animation->index;
  } else {
    ++animation->plays_done;
    // kAnimateOnce overrides the image's own count, even 0, which means endless.
    const int plays = policy_ == ImageAnimationPolicy::kAnimateOnce
                          ? 1
                          : animation->image.plays;
    if (plays != 0 && animation->plays_done >= plays) {
      // The index is not reset, so the last frame stays on show.
      animation->ended = true;
      return;
    }
    animation->index = 0;
  }
  // Counts from the old due time and not from now, so a late task does not slow the animation
  // down.
  animation->due += DurationOf(animation->image, animation->index);
}

void ImageAnimations::Schedule() {
  // Cancels the task posted earlier, so at most one is live however often this is called.
  weak_factory_.InvalidateWeakPtrs();
  base::TimeTicks next = base::TimeTicks::Max();
  for (const auto& [url, animation] : animations_) {
    if (Runs(animation) && animation.due < next) {
      next = animation.due;
    }
  }
  if (next.is_max()) {
    return;
  }
  const base::TimeTicks now = base::TimeTicks::Now();
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&ImageAnimations::OnDue, weak_factory_.GetWeakPtr()),
      next > now ? next - now : base::TimeDelta());
}

void ImageAnimations::OnDue() {
  const base::TimeTicks now = base::TimeTicks::Now();
  for (auto& [url, animation] : animations_) {
    // Up to a second late, the loop below catches up: with 100 ms frames, 350 ms late means four
    // steps and the next frame in 50 ms. Later than that, `due` becomes now and the missed frames
    // are not replayed.
    if (Runs(animation) && now - animation.due > kLongestCatchUp) {
      animation.due = now;
    }
    while (Runs(animation) && animation.due <= now) {
      Step(&animation);
    }
  }
  Schedule();
}

}  // namespace blink
