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

  // The smallest rectangle holding every pixel of `frame` that differs
  // from the last frame of stream `key` (the whole frame for a stream's
  // first, or one of another size); `frame` becomes the stream's last.
  gfx::Rect Damage(uint32_t key, const SkBitmap& frame);

 private:
  std::map<uint32_t, SkBitmap> last_frames_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FRAME_HISTORY_H_
