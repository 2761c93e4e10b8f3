/*
 * Checks how an offscreen view paces its frames, delivers paints and drives a video capturer, and
 * how a popup proxy filters bitmaps. Time is mocked, so begin-frames come only when a test moves
 * the clock. Tests of rate and invalidation use a view without a page, while the resize test holds
 * frame requests and answers them by hand. With GPU compositing on, the capturer's journal of
 * calls is compared instead of pixels.
 */
#include "src/contents/offscreen_render_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"

namespace vireo {
namespace {

// Shares the mock clock and the list of recorded paints. Both are fixture members, so they outlive
// the views that the test bodies create as locals.
class OffscreenRenderViewTest : public testing::Test {
 protected:
  // The callback keeps a raw pointer to the fixture's list and records only the damage, so one
  // entry stands for one delivery. It must not run after the fixture is gone.
  OffscreenRenderView::PaintCallback CountPaints() {
    return base::BindRepeating(
        [](std::vector<gfx::Rect>* paints, const gfx::Rect& damage,
           const SkBitmap&,
           OffscreenTextureFrame*) { paints->push_back(damage); },
        &paints_);
  }

  base::test::TaskEnvironment task_environment_{
      base::test::TaskEnvironment::TimeSource::kMockTime};
  std::vector<gfx::Rect> paints_;
};

// The period is a million microseconds divided by the clamped rate, rounded down: 241 gives 4,149.
// Without the upper limit on shared textures, a rate of 2,000,000 would round down to a period of
// 0.
TEST_F(OffscreenRenderViewTest, RatesAreClampedAndSetTheVsyncPeriod) {
  OffscreenRenderView bitmaps(base::WeakPtr<content::WebContents>(),
                              CountPaints());
  OffscreenRenderView textures(base::WeakPtr<content::WebContents>(),
                               CountPaints(), /*use_shared_texture=*/true);
  EXPECT_EQ(bitmaps.GetFrameRate(), 60);
  EXPECT_EQ(textures.GetFrameRate(), 60);
  struct Case {
    bool shared;
    int32_t requested;
    int32_t rate;
    int64_t period;
  };
  for (const Case& c : {
           Case{false, 0, 1, 1'000'000},
           Case{false, 1, 1, 1'000'000},
           Case{false, -5, 1, 1'000'000},
           Case{false, 30, 30, 33'333},
           Case{false, 240, 240, 4'166},
           Case{false, 241, 240, 4'166},
           Case{false, 2'000'000, 240, 4'166},
           // Shared textures lift the cap to a microsecond's period.
           Case{true, 0, 1, 1'000'000},
           Case{true, 241, 241, 4'149},
           Case{true, 1'000'000, 1'000'000, 1},
           Case{true, 2'000'000, 1'000'000, 1},
       }) {
    // The same two views serve all the cases, so each new rate also has to replace the one before
    // it.
    OffscreenRenderView& view = c.shared ? textures : bitmaps;
    view.SetFrameRate(c.requested);
    EXPECT_EQ(view.GetFrameRate(), c.rate) << c.shared << " " << c.requested;
    EXPECT_EQ(view.frame_period(), c.period) << c.shared << " " << c.requested;
  }
}

// At 30 frames a second the period is 33,333 microseconds, so the 30th begin-frame falls at
// 999,990, just inside the first second, and the 31st would come after it. The count rises even
// though the view has no page.
TEST_F(OffscreenRenderViewTest, BeginFramesFollowTheRateWhilePainting) {
  OffscreenRenderView view(base::WeakPtr<content::WebContents>(),
                           CountPaints());
  view.SetFrameRate(30);
  task_environment_.FastForwardBy(base::Seconds(1));
  EXPECT_EQ(view.begin_frame_count(), 30);

  view.SetPainting(false);
  EXPECT_FALSE(view.IsPainting());
  task_environment_.FastForwardBy(base::Seconds(1));
  EXPECT_EQ(view.begin_frame_count(), 30);

  view.SetPainting(true);
  // A rate of 0 is clamped to 1, so three seconds add three begin-frames to the 30 already
  // counted. The clock doesn't move between the restart and this call, so no begin-frame comes at
  // the old rate.
  view.SetFrameRate(0);
  task_environment_.FastForwardBy(base::Seconds(3));
  EXPECT_EQ(view.begin_frame_count(), 33);
}

TEST_F(OffscreenRenderViewTest, InvalidateDeliversOnceEvenWhileStopped) {
  OffscreenRenderView view(base::WeakPtr<content::WebContents>(),
                           CountPaints());
  view.SetPainting(false);
  // The paint is expected before the clock moves, so the delivery doesn't wait for a begin-frame.
  // The second that passes afterwards shows that the request isn't repeated.
  view.Invalidate();
  ASSERT_EQ(paints_.size(), 1u);
  // Before any frame the last frame is empty, and so is its damage.
  EXPECT_TRUE(paints_[0].IsEmpty());
  task_environment_.FastForwardBy(base::Seconds(1));
  EXPECT_EQ(paints_.size(), 1u);
}

TEST_F(OffscreenRenderViewTest, AResizeDuringDeliveryRunsOnceAfterIt) {
  content::MockRenderProcessHost process(1);
  content::TestRenderFrameHost frame(&process, 1);
  content::TestWebContents contents;
  contents.set_primary_main_frame(&frame);
  contents.SetViewportSize(gfx::Size(100, 50));
  // The frames asked of the page, held until answered here.
  std::vector<gfx::Size> asked;
  std::vector<content::PageFrameCallback> held;
  std::vector<std::pair<gfx::Size, gfx::Rect>> painted;
  OffscreenRenderView view(
      contents.GetWeakPtr(),
      base::BindRepeating(
          [](content::TestWebContents* contents,
             std::vector<std::pair<gfx::Size, gfx::Rect>>* painted,
             const gfx::Rect& damage, const SkBitmap& bitmap,
             OffscreenTextureFrame*) {
            // The bitmap's own size is recorded beside the damage, because the viewport may have
            // changed since the frame was asked for.
            painted->emplace_back(gfx::Size(bitmap.width(), bitmap.height()),
                                  damage);
            // The listener resizes the view while its frame is delivered.
            if (painted->size() == 1) {
              // Only the first delivery resizes, which puts the change inside the view's own call
              // to its listener, where a careless view could ask again at once or twice.
              contents->SetViewportSize(gfx::Size(300, 90));
            }
          },
          &contents, &painted));
  view.SetFrameCopierForTesting(base::BindRepeating(
      [](std::vector<gfx::Size>* asked,
         std::vector<content::PageFrameCallback>* held,
         content::RenderFrameHost*, const gfx::Size& output, double, uint32_t,
         bool, uint32_t, content::PageFrameCallback callback) {
        asked->push_back(output);
        held->push_back(std::move(callback));
        return true;
      },
      &asked, &held));
  auto answer = [&](size_t index, const gfx::Size& size) {
    content::PageFrame page_frame;
    ASSERT_TRUE(
        page_frame.bitmap.tryAllocN32Pixels(size.width(), size.height()));
    page_frame.damage = gfx::Rect(size);
    std::move(held[index]).Run(page_frame);
    task_environment_.RunUntilIdle();
  };
  // Ten frames a second makes the period 100 milliseconds, so the steps below count whole
  // begin-frames.
  view.SetFrameRate(10);
  task_environment_.FastForwardBy(base::Milliseconds(100));
  ASSERT_EQ(asked, std::vector<gfx::Size>{gfx::Size(100, 50)});
  // While the frame is on its way, begin-frames ask for nothing, whatever
  // the size does.
  contents.SetViewportSize(gfx::Size(200, 80));
  task_environment_.FastForwardBy(base::Milliseconds(300));
  EXPECT_EQ(asked.size(), 1u);
  // The frame comes at the size it was asked for, although the viewport is now 200x80, and it is
  // still painted. The 200x80 size itself is never requested, since the listener replaces it with
  // 300x90 before the next begin-frame.
  answer(0, gfx::Size(100, 50));
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].first, gfx::Size(100, 50));
  // The size the view has after the delivery is asked for once, at the
  // next begin-frame, and comes as a whole frame.
  task_environment_.FastForwardBy(base::Milliseconds(300));
  // Three begin-frames passed but only one request was added: the first of them asked, and its
  // unanswered frame held back the other two.
  EXPECT_EQ(asked,
            (std::vector<gfx::Size>{gfx::Size(100, 50), gfx::Size(300, 90)}));
  answer(1, gfx::Size(300, 90));
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[1].first, gfx::Size(300, 90));
  EXPECT_EQ(painted[1].second, gfx::Rect(0, 0, 300, 90));
  task_environment_.FastForwardBy(base::Milliseconds(100));
  // Once the second frame is answered, the next begin-frame asks again even though the size hasn't
  // changed.
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked.back(), gfx::Size(300, 90));
  contents.set_primary_main_frame(nullptr);
}

TEST_F(OffscreenRenderViewTest, WithGpuCompositingDrivesTheCapturerInOrder) {
  // The command line belongs to the whole process and another test may have set it up already, so
  // it is initialized only when absent.
  if (!base::CommandLine::InitializedForCurrentProcess()) {
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
  }
  content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
  {
    // Software compositing: no capturer.
    OffscreenRenderView view(base::WeakPtr<content::WebContents>(),
                             CountPaints());
    EXPECT_EQ(view.video_consumer(), nullptr);
  }
  // This must come before the views below are built, because their consumer is expected as soon as
  // they are constructed. The flag sits in a process-wide object, so the end of the test turns it
  // off again for later tests.
  gpu->SetGpuCompositingForTesting(true);
  // These calls are expected before capture starts, in exactly this order. The last one is the
  // default rate of 60: 1,000,000 / 60, rounded down to 16,666.
  const std::vector<std::string> configured = {
      "SetAutoThrottlingEnabled(0)",
      "SetMinSizeChangePeriod(0)",
      "SetFormat(10)",
      "SetAnimationFpsLockIn(0, 0.5)",
      "SetResolutionConstraints(1x1, 32767x32767, 0)",
      "SetMinCapturePeriod(16666)",
  };
  struct Case {
    bool shared;
    const char* start;
  };
  for (const Case& c : {Case{false, "Start(shared-memory)"},
                        Case{true, "Start(gpu-memory-buffer)"}}) {
    SCOPED_TRACE(c.start);
    OffscreenRenderView view(base::WeakPtr<content::WebContents>(),
                             CountPaints(), c.shared);
    ASSERT_NE(view.video_consumer(), nullptr);
    const content::FrameSinkVideoCapturer& capturer =
        view.video_consumer()->capturer();
    std::vector<std::string> expected = configured;
    // The period appears a second time because the rate is applied again after the start.
    expected.insert(expected.end(), {c.start, "SetMinCapturePeriod(16666)"});
    EXPECT_EQ(capturer.JournalForTesting(), expected);
    // Painting stops and starts it again with the same kind of buffer; the
    // rate (clamped) sets the shortest period between frames.
    view.SetPainting(false);
    EXPECT_FALSE(capturer.is_capturing());
    view.SetPainting(true);
    view.SetFrameRate(30);
    view.SetFrameRate(0);
    // The journal keeps growing, so the expected list is extended rather than rebuilt. A restart
    // doesn't repeat the configuration calls; rates 30 and 0, the latter clamped to 1, account for
    // the two periods.
    expected.insert(expected.end(),
                    {"Stop()", c.start, "SetMinCapturePeriod(33333)",
                     "SetMinCapturePeriod(1000000)"});
    EXPECT_EQ(capturer.JournalForTesting(), expected);
    EXPECT_TRUE(capturer.is_capturing());
  }
  // Only the consumer itself takes a rate of 0: no shortest period.
  OffscreenCaptureConsumer consumer(false, 0);
  EXPECT_TRUE(consumer.capturer().min_capture_period().is_max());
  EXPECT_EQ(consumer.capturer().JournalForTesting().back(),
            "SetMinCapturePeriod(max)");
  gpu->SetGpuCompositingForTesting(false);
}

// Both dimensions have to match the bounds: 20x30 has the same area as 30x20 and is still refused,
// as are sizes off by a single pixel.
TEST(OffscreenPopupProxyTest, KeepsOnlyBitmapsOfItsBoundsSize) {
  OffscreenPopupProxy proxy(nullptr);
  proxy.SetBounds(gfx::Rect(10, 10, 30, 20));
  SkBitmap fits;
  ASSERT_TRUE(fits.tryAllocN32Pixels(30, 20));
  proxy.StoreBitmap(fits);
  for (const gfx::Size& size :
       {gfx::Size(20, 30), gfx::Size(31, 20), gfx::Size(30, 19), gfx::Size()}) {
    SkBitmap other;
    // The empty size leaves the bitmap without pixels, so a bitmap that was never allocated is
    // tried as well.
    if (!size.IsEmpty()) {
      ASSERT_TRUE(other.tryAllocN32Pixels(size.width(), size.height()));
    }
    proxy.StoreBitmap(other);
    // The count stays at 1 and the stored bitmap keeps its size, so a refused bitmap neither
    // replaces nor clears the earlier one.
    EXPECT_EQ(proxy.bitmaps_stored(), 1)
        << size.width() << "x" << size.height();
    EXPECT_EQ(proxy.bitmap().width(), 30);
    EXPECT_EQ(proxy.bitmap().height(), 20);
  }
}

}  // namespace
}  // namespace vireo
