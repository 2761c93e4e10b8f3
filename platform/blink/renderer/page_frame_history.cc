#include "platform/blink/renderer/page_frame_history.h"

#include <algorithm>
#include <cstring>

namespace blink {

gfx::Rect PageFrameHistory::Damage(uint32_t key, const SkBitmap& frame) {
  const gfx::Rect whole(0, 0, frame.width(), frame.height());
  auto found = last_frames_.find(key);
  if (found == last_frames_.end() && last_frames_.size() >= kMaxStreams) {
    last_frames_.erase(last_frames_.begin());
  }
  SkBitmap last = found == last_frames_.end() ? SkBitmap() : found->second;
  last_frames_[key] = frame;
  if (last.width() != frame.width() || last.height() != frame.height() ||
      last.drawsNothing() || frame.drawsNothing()) {
    return whole;
  }
  int top = -1;
  int bottom = -1;
  int left = frame.width();
  int right = -1;
  const size_t row_bytes = size_t{4} * frame.width();
  for (int y = 0; y < frame.height(); ++y) {
    const uint32_t* now = frame.getAddr32(0, y);
    const uint32_t* was = last.getAddr32(0, y);
    if (std::memcmp(now, was, row_bytes) == 0) {
      continue;
    }
    if (top < 0) {
      top = y;
    }
    bottom = y;
    int first = 0;
    while (now[first] == was[first]) {
      ++first;
    }
    int end = frame.width() - 1;
    while (now[end] == was[end]) {
      --end;
    }
    left = std::min(left, first);
    right = std::max(right, end);
  }
  if (top < 0) {
    return gfx::Rect();
  }
  return gfx::Rect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace blink
