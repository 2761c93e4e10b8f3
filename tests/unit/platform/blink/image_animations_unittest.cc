#include "platform/blink/renderer/image_animations.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"

namespace blink {
namespace {

constexpr char kUrl[] = "https://example.test/a.gif";

// Frames of 1 x 1 shown for `durations` milliseconds each, played `plays`
// times (0: without end).
gfx::ImageFrames Frames(std::vector<int> durations, int plays) {
  gfx::ImageFrames image;
  for (int duration : durations) {
    gfx::ImageFrames::Frame frame;
    EXPECT_TRUE(frame.bitmap.tryAllocN32Pixels(1, 1));
    frame.duration_ms = duration;
    image.frames.push_back(std::move(frame));
  }
  image.plays = plays;
  return image;
}

class ImageAnimationsTest : public testing::Test {
 protected:
  // Moves the clock to `ms` after the test's start.
  void At(int ms) {
    task_environment_.FastForwardBy(base::Milliseconds(ms) -
                                    (base::TimeTicks::Now() - start_));
  }

  base::test::TaskEnvironment task_environment_{
      base::test::TaskEnvironment::TimeSource::kMockTime};
  const base::TimeTicks start_ = base::TimeTicks::Now();
};

TEST_F(ImageAnimationsTest, FramesFollowTheirTimesThePlaysAndThePolicy) {
  using Policy = ImageAnimationPolicy;
  struct Case {
    const char* name;
    Policy policy;
    int plays;
    // (milliseconds from the start, the frame shown then).
    std::vector<std::pair<int, int>> steps;
  };
  // Frames of 100 and 200 ms: one play lasts 300 ms.
  const Case cases[] = {
      {"without end",
       Policy::kAnimate,
       0,
       {{0, 0},
        {99, 0},
        {100, 1},
        {299, 1},
        {300, 0},
        {400, 1},
        {3100, 1},
        {3300, 0}}},
      {"one play ends on the last frame",
       Policy::kAnimate,
       1,
       {{100, 1}, {300, 1}, {2000, 1}}},
      {"two plays", Policy::kAnimate, 2, {{300, 0}, {400, 1}, {2000, 1}}},
      {"once though the image loops",
       Policy::kAnimateOnce,
       0,
       {{100, 1}, {300, 1}, {2000, 1}}},
      {"once of two plays", Policy::kAnimateOnce, 2, {{300, 1}, {2000, 1}}},
      {"none", Policy::kNoAnimation, 0, {{100, 0}, {2000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageAnimations animations;
    animations.SetPolicy(c.policy);
    const base::TimeTicks added = base::TimeTicks::Now();
    animations.Add(kUrl, Frames({100, 200}, c.plays));
    for (auto [ms, index] : c.steps) {
      task_environment_.FastForwardBy(base::Milliseconds(ms) -
                                      (base::TimeTicks::Now() - added));
      EXPECT_EQ(animations.FrameIndexForTesting(kUrl), index) << ms;
    }
  }
}

TEST_F(ImageAnimationsTest, AHiddenPageHoldsItsFramesAndPolicyChangesApply) {
  ImageAnimations animations;
  animations.Add(kUrl, Frames({100, 200}, 0));
  EXPECT_EQ(animations.Current("https://example.test/other.gif"), nullptr);
  EXPECT_EQ(animations.FrameIndexForTesting("https://example.test/b"), -1);
  // Hidden at 50 ms, the first frame keeps its last 50 ms for when the
  // page is shown again.
  At(50);
  animations.SetHidden(true);
  At(5000);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 0);
  animations.SetHidden(false);
  At(5049);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 0);
  At(5050);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 1);
  // No animation brings the first frame back and holds it.
  animations.SetPolicy(ImageAnimationPolicy::kNoAnimation);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 0);
  At(6000);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 0);
  // Once: it plays from the first frame and ends on the last.
  animations.SetPolicy(ImageAnimationPolicy::kAnimateOnce);
  At(6100);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 1);
  At(7000);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 1);
  // Animate again: an image with plays left starts over.
  animations.SetPolicy(ImageAnimationPolicy::kAnimate);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 0);
  At(7100);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), 1);
  EXPECT_EQ(animations.Current(kUrl)->width(), 1);
}

TEST_F(ImageAnimationsTest, AStillImageIsNoAnimation) {
  ImageAnimations animations;
  animations.Add(kUrl, Frames({100, 200}, 0));
  // The same URL decoded again as a still image replaces the animation.
  animations.Add(kUrl, Frames({0}, 1));
  EXPECT_EQ(animations.Current(kUrl), nullptr);
  At(1000);
  EXPECT_EQ(animations.FrameIndexForTesting(kUrl), -1);
}

}  // namespace
}  // namespace blink
