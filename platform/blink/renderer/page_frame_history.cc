/*
 * Works out how little of each frame has to cross to the browser. Damage compares a frame with the
 * stored one and replaces it; Next calls Damage, numbers the result and falls back to the whole
 * frame when the browser holds something other than the stream's last. The stream map and the id
 * counter are shared by all keys, so ids rise across streams and one stream's ids may have gaps.
 */
#include "platform/blink/renderer/page_frame_history.h"

#include <algorithm>
#include <cstring>

namespace blink {

gfx::Rect PageFrameHistory::Damage(uint32_t key, const SkBitmap& frame) {
  const gfx::Rect whole(0, 0, frame.width(), frame.height());
  auto found = streams_.find(key);
  // The map is ordered by key, so `begin()` is the stream with the smallest key. A key already
  // present evicts nothing.
  if (found == streams_.end() && streams_.size() >= kMaxStreams) {
    streams_.erase(streams_.begin());
  }
  // Must be read before the next line overwrites it with the new frame.
  SkBitmap last = found == streams_.end() ? SkBitmap() : found->second.last;
  streams_[key].last = frame;
  if (last.width() != frame.width() || last.height() != frame.height() ||
      last.drawsNothing() || frame.drawsNothing()) {
    return whole;
  }
  int top = -1;
  int bottom = -1;
  int left = frame.width();
  int right = -1;
  // Four bytes a pixel, matching `getAddr32`. Only the visible width is compared, so padding at a
  // row's end never counts as damage.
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
    // No bounds check is needed here or in the loop from the right: the memcmp above proved that
    // the row has a differing pixel, which stops both.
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
  // The edges are inclusive, hence the + 1: changes at (3, 2) and (5, 7) give x 3, y 2, width 3,
  // height 6.
  return gfx::Rect(left, top, right - left + 1, bottom - top + 1);
}

PageFrameHistory::Step PageFrameHistory::Next(uint32_t key,
                                              const SkBitmap& frame,
                                              uint32_t held) {
  auto found = streams_.find(key);
  // Read before Damage, which adds an entry with id 0 for a new stream.
  const uint32_t last_id = found == streams_.end() ? 0 : found->second.id;
  Step step;
  step.damage = Damage(key, frame);
  step.base = last_id;
  step.id = last_id;
  // The second test gives a number to a stream that has none yet, even when its damage is empty,
  // for instance after an earlier direct call to Damage with the same pixels.
  if (!step.damage.IsEmpty() || last_id == 0) {
    // 0 names no frame.
    if (++last_id_ == 0) {
      // After 4294967295 the counter wraps to 0 and is stepped on to 1.
      ++last_id_;
    }
    step.id = last_id_;
  }
  streams_[key].id = step.id;
  const gfx::Rect whole(0, 0, frame.width(), frame.height());
  // If the stream's last id is 5, a browser holding 5 is sent just the damage, to patch onto base
  // 5; one holding 4, or 0 for none, gets every pixel. An unchanged frame for a browser that is up
  // to date sends an empty rectangle.
  if (held == 0 || held != last_id) {
    step.damage = whole;
    step.sent = whole;
  } else {
    step.sent = step.damage;
  }
  return step;
}

}  // namespace blink
