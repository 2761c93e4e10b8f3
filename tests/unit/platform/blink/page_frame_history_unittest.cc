/*
 * Feeds small white bitmaps with red rectangles to a PageFrameHistory and compares the rectangles
 * it answers with the parts that differ from earlier frames. Damage takes a stream key and a
 * frame; Next also takes the id of the frame the browser holds, and answers with ids that a later
 * call can refer to. The history remembers what it was given, so the expected values rest on the
 * order of the steps: moving or adding one changes what the following ones should say.
 */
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
        // A rectangle's right and bottom edges are exclusive, so {5, 6, 1, 1} reddens just the
        // pixel (5, 6).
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
  // Damage is one bounding rectangle. In the fourth step the boxes cover x 30 to 33, y 2 to 4 and
  // x 0 to 1, y 20 to 21, which gives {0, 2, 34, 20}; the vanished pixel (5, 6) lies inside it.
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
  // The same frame serves every key, so a whole-frame answer can only mean that the stream was
  // unknown.
  const SkBitmap frame = Frame(4, 4, {});
  for (uint32_t key = 1; key <= PageFrameHistory::kMaxStreams + 1; ++key) {
    EXPECT_EQ(history.Damage(key, frame), gfx::Rect(0, 0, 4, 4));
  }
  // The newest streams are remembered, the first one starts over.
  EXPECT_EQ(history.Damage(PageFrameHistory::kMaxStreams + 1, frame),
            gfx::Rect());
  EXPECT_EQ(history.Damage(1, frame), gfx::Rect(0, 0, 4, 4));
}

TEST(PageFrameHistoryTest, OnlyTheChangedPartCrossesToABrowserHoldingTheLast) {
  struct Step {
    const char* name;
    SkBitmap frame;
    // The frame the browser holds, by the number of an earlier step's
    // answer (-1: none).
    int held_step;
    gfx::Rect damage;
    gfx::Rect sent;
    bool new_id;
  };
  const gfx::Rect whole(0, 0, 40, 30);
  // An unchanged frame keeps its id, so holding step 0 or 1 is the same. Step 3 is sent whole
  // because the browser still holds that id while step 2 came in between. In step 4 only row 10 is
  // new, hence {7, 10, 2, 1}.
  const Step steps[] = {
      {"the first frame", Frame(40, 30, {}), -1, whole, whole, true},
      {"unchanged", Frame(40, 30, {}), 0, {}, {}, false},
      {"one pixel",
       Frame(40, 30, {{5, 6, 1, 1}}),
       1,
       {5, 6, 1, 1},
       {5, 6, 1, 1},
       true},
      {"after a dropped frame", Frame(40, 30, {{7, 8, 2, 2}}), 1, whole, whole,
       true},
      {"a change on the held frame",
       Frame(40, 30, {{7, 8, 2, 3}}),
       3,
       {7, 10, 2, 1},
       {7, 10, 2, 1},
       true},
      {"a resize", Frame(20, 30, {}), 4, {0, 0, 20, 30}, {0, 0, 20, 30}, true},
      {"unchanged, the browser holding none",
       Frame(20, 30, {}),
       -1,
       {0, 0, 20, 30},
       {0, 0, 20, 30},
       false},
  };
  PageFrameHistory history;
  std::vector<PageFrameHistory::Step> answers;
  for (const Step& step : steps) {
    // Id 0 says that the browser holds nothing, which is why no answer may carry it.
    const uint32_t held = step.held_step < 0 ? 0 : answers[step.held_step].id;
    const PageFrameHistory::Step answer = history.Next(1, step.frame, held);
    EXPECT_EQ(answer.damage, step.damage) << step.name;
    EXPECT_EQ(answer.sent, step.sent) << step.name;
    EXPECT_NE(answer.id, 0u) << step.name;
    if (!answers.empty()) {
      EXPECT_EQ(answer.id != answers.back().id, step.new_id) << step.name;
      EXPECT_EQ(answer.base, answers.back().id) << step.name;
    }
    // Stored after the checks, so that back() above is still the previous step's answer.
    answers.push_back(answer);
  }
}

}  // namespace
}  // namespace blink
