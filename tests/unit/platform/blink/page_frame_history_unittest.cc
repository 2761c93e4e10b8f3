#include "platform/blink/renderer/page_frame_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace blink {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// A white frame with the rectangles filled red.
SkBitmap Frame(int width, int height, const std::vector<gfx::Rect>& red) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      *bitmap.getAddr32(x, y) = kWhite;
      for (const gfx::Rect& rect : red) {
        if (rect.Contains(x, y)) {
          *bitmap.getAddr32(x, y) = kRed;
        }
      }
    }
  }
  return bitmap;
}

TEST(PageFrameHistoryTest, DamageIsWhatChangedSinceTheStreamsLastFrame) {
  struct Step {
    const char* name;
    uint32_t key;
    SkBitmap frame;
    gfx::Rect damage;
  };
  const Step steps[] = {
      {"a stream's first frame", 1, Frame(40, 30, {}), {0, 0, 40, 30}},
      {"unchanged", 1, Frame(40, 30, {}), {}},
      {"one pixel", 1, Frame(40, 30, {{5, 6, 1, 1}}), {5, 6, 1, 1}},
      {"two boxes apart, one box gone",
       1,
       Frame(40, 30, {{30, 2, 4, 3}, {0, 20, 2, 2}}),
       {0, 2, 34, 20}},
      {"another stream starts whole", 2, Frame(40, 30, {}), {0, 0, 40, 30}},
      {"each stream keeps its own last frame",
       1,
       Frame(40, 30, {{30, 2, 4, 3}, {0, 20, 2, 2}}),
       {}},
      {"a resize", 1, Frame(20, 30, {}), {0, 0, 20, 30}},
      {"the last column", 1, Frame(20, 30, {{19, 29, 1, 1}}), {19, 29, 1, 1}},
  };
  PageFrameHistory history;
  for (const Step& step : steps) {
    EXPECT_EQ(history.Damage(step.key, step.frame), step.damage) << step.name;
  }
}

TEST(PageFrameHistoryTest, TheOldestStreamGoesBeyondTheLimit) {
  PageFrameHistory history;
  const SkBitmap frame = Frame(4, 4, {});
  for (uint32_t key = 1; key <= PageFrameHistory::kMaxStreams + 1; ++key) {
    EXPECT_EQ(history.Damage(key, frame), gfx::Rect(0, 0, 4, 4));
  }
  // The newest streams are remembered, the first one starts over.
  EXPECT_EQ(history.Damage(PageFrameHistory::kMaxStreams + 1, frame),
            gfx::Rect());
  EXPECT_EQ(history.Damage(1, frame), gfx::Rect(0, 0, 4, 4));
}

}  // namespace
}  // namespace blink
