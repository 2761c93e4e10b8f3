/*
 * Runs a frame capture subscription against a fake page on a mock clock. The test replaces the
 * frame copier, so each request is recorded with its output size and its callback is held until
 * the test answers it. That gap between request and answer lets a resize land while a frame is in
 * flight. Rectangles reaching the subscriber's callback show which answers were passed on.
 */
#include "src/contents/frame_capture_subscription.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "platform/ui/gfx/image.h"

namespace vireo {
namespace {

TEST(FrameCaptureSubscriptionTest, AFramePaintedBeforeAResizeIsDropped) {
  base::test::TaskEnvironment task_environment{
      base::test::TaskEnvironment::TimeSource::kMockTime};
  content::MockRenderProcessHost process(1);
  content::TestRenderFrameHost frame(&process, 1);
  content::TestWebContents contents;
  contents.set_primary_main_frame(&frame);
  contents.SetViewportSize(gfx::Size(100, 50));
  std::vector<gfx::Rect> delivered;
  FrameCaptureSubscription subscription(
      contents.GetWeakPtr(), /*only_dirty=*/false,
      base::BindRepeating(
          [](std::vector<gfx::Rect>* delivered, const gfx::Image&,
             const gfx::Rect& rect) { delivered->push_back(rect); },
          &delivered));
  // The frames asked of the page, held until answered here.
  std::vector<gfx::Size> asked;
  std::vector<content::PageFrameCallback> held;
  subscription.frames_for_testing()->SetFrameCopierForTesting(
      base::BindRepeating(
          [](std::vector<gfx::Size>* asked,
             std::vector<content::PageFrameCallback>* held,
             content::RenderFrameHost*, const gfx::Size& output, double,
             uint32_t, bool, uint32_t, content::PageFrameCallback callback) {
            // The callback is kept instead of run, so the request stays outstanding while the test
            // changes the viewport.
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
    // Running a held callback consumes it, so each index can be answered only once. Running until
    // idle then finishes posted work without moving the mock clock.
    std::move(held[index]).Run(page_frame);
    task_environment.RunUntilIdle();
  };
  // 33,334 microseconds is the first whole microsecond past a thirtieth of a second (33,333.3),
  // and each such step brings one request.
  task_environment.FastForwardBy(base::Microseconds(33'334));
  ASSERT_EQ(asked, std::vector<gfx::Size>{gfx::Size(100, 50)});
  answer(0, gfx::Size(100, 50));
  EXPECT_EQ(delivered, std::vector<gfx::Rect>{gfx::Rect(0, 0, 100, 50)});

  // Resized while the next frame is on its way: that frame is dropped, and
  // the one after comes at the new size, whole.
  task_environment.FastForwardBy(base::Microseconds(33'334));
  ASSERT_EQ(asked.size(), 2u);
  contents.SetViewportSize(gfx::Size(120, 60));
  // The answer still has the 100x50 it was asked for, while the viewport is already 120x60, so
  // nothing is added to the deliveries.
  answer(1, gfx::Size(100, 50));
  EXPECT_EQ(delivered.size(), 1u);
  task_environment.FastForwardBy(base::Microseconds(33'334));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], gfx::Size(120, 60));
  answer(2, gfx::Size(120, 60));
  EXPECT_EQ(delivered, (std::vector<gfx::Rect>{gfx::Rect(0, 0, 100, 50),
                                               gfx::Rect(0, 0, 120, 60)}));
  // The contents holds a plain pointer to a frame on this stack; clearing it means teardown finds
  // no main frame.
  contents.set_primary_main_frame(nullptr);
}

}  // namespace
}  // namespace vireo
