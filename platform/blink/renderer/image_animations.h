#ifndef PLATFORM_BLINK_RENDERER_IMAGE_ANIMATIONS_H_
#define PLATFORM_BLINK_RENDERER_IMAGE_ANIMATIONS_H_

#include <cstddef>
#include <map>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/codec/image_frames.h"

namespace blink {

// How a page's animated images play, as its preferences say.
enum class ImageAnimationPolicy {
  // As often as each image asks.
  kAnimate,
  // Through once, then the last frame stays.
  kAnimateOnce,
  // The first frame only.
  kNoAnimation,
};

// The animated images of one document, by URL: each shows its current frame
// and moves to the next once that frame's time is up, only while the page
// is shown (a hidden page's images wait where they are and go on when it
// is shown again), through as many plays as the image and the policy allow,
// ending on its last frame. Paints read the current frame. Lives on its
// frame's thread, with the document.
class ImageAnimations {
 public:
  ImageAnimations();
  ImageAnimations(const ImageAnimations&) = delete;
  ImageAnimations& operator=(const ImageAnimations&) = delete;
  ~ImageAnimations();

  // `url`'s image, of more than one frame, starts at its first frame now.
  void Add(const std::string& url, gfx::ImageFrames image);
  // The frame `url`'s image shows now; null for a URL without animation.
  const SkBitmap* Current(const std::string& url) const;

  void SetPolicy(ImageAnimationPolicy policy);
  void SetHidden(bool hidden);

  // The index of the frame `url` shows; -1 for a URL without animation.
  int FrameIndexForTesting(const std::string& url) const;

 private:
  struct Animation {
    Animation();
    Animation(Animation&&);
    Animation& operator=(Animation&&);
    ~Animation();

    gfx::ImageFrames image;
    size_t index = 0;
    // Plays through the last frame so far.
    int plays_done = 0;
    bool ended = false;
    // When it moves on, while it runs; what was left of its frame while the
    // page is hidden.
    base::TimeTicks due;
    base::TimeDelta left;
  };

  bool Runs(const Animation& animation) const;
  // Shows `animation`'s next frame, or ends it after its last play.
  void Step(Animation* animation);
  void Restart(Animation* animation, base::TimeTicks now);
  // Posts one task for the earliest frame due.
  void Schedule();
  void OnDue();

  std::map<std::string, Animation> animations_;
  ImageAnimationPolicy policy_ = ImageAnimationPolicy::kAnimate;
  bool hidden_ = false;
  base::WeakPtrFactory<ImageAnimations> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_IMAGE_ANIMATIONS_H_
