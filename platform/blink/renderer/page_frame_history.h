#ifndef PLATFORM_BLINK_RENDERER_PAGE_FRAME_HISTORY_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FRAME_HISTORY_H_

#include <cstdint>
#include <map>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace blink {

// The last frame of each stream of one view's frames (an offscreen view, a
// frame subscription), so that the next frame of a stream reports only the
// part that changed. A new document starts every stream again.
class PageFrameHistory {
 public:
  // Streams kept per view; the oldest goes first beyond them.
  static constexpr size_t kMaxStreams = 4;

  // One frame of a stream as it crosses to the browser.
  struct Step {
    // What changed since the frame the browser holds.
    gfx::Rect damage;
    // The pixels that must cross: none, the damage when the browser holds
    // the stream's last frame (`base`), else the whole frame.
    gfx::Rect sent;
    // The frame's number within its stream (never 0), unchanged for an
    // unchanged frame; the browser names the frame it holds by it.
    uint32_t id = 0;
    // The frame `sent` patches when it is not the whole frame.
    uint32_t base = 0;
  };

  // The smallest rectangle holding every pixel of `frame` that differs
  // from the last frame of stream `key` (the whole frame for a stream's
  // first, or one of another size); `frame` becomes the stream's last.
  gfx::Rect Damage(uint32_t key, const SkBitmap& frame);

  // `Damage` for a browser that holds frame `held` of the stream (0: none).
  // A browser that holds another frame than the stream's last (it dropped
  // one, or never had one) gets the whole frame as damage and pixels.
  Step Next(uint32_t key, const SkBitmap& frame, uint32_t held);

 private:
  struct Stream {
    SkBitmap last;
    uint32_t id = 0;
  };
  std::map<uint32_t, Stream> streams_;
  uint32_t last_id_ = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FRAME_HISTORY_H_
