#include "src/contents/offscreen_capture_consumer.h"

#include "platform/base/time/time.h"
#include "platform/ui/gfx/geometry/size.h"

namespace vireo {

namespace {

base::TimeDelta PeriodOf(int32_t rate) {
  return rate > 0 ? base::Microseconds(1'000'000 / rate)
                  : base::TimeDelta::Max();
}

}  // namespace

OffscreenCaptureConsumer::OffscreenCaptureConsumer(bool use_shared_texture,
                                                   int32_t frame_rate)
    : use_shared_texture_(use_shared_texture),
      capturer_(std::make_unique<content::FrameSinkVideoCapturer>()) {
  // The view paces its own frames: the capturer must not slow them.
  capturer_->SetAutoThrottlingEnabled(false);
  capturer_->SetMinSizeChangePeriod(base::TimeDelta());
  capturer_->SetFormat(content::FrameSinkVideoCapturer::kPixelFormatArgb);
  capturer_->SetAnimationFpsLockIn(false, kAnimationLockInRatio);
  capturer_->SetResolutionConstraints(
      gfx::Size(1, 1), gfx::Size(kMaxCaptureSide, kMaxCaptureSide),
      /*use_fixed_aspect_ratio=*/false);
  capturer_->SetMinCapturePeriod(PeriodOf(frame_rate));
}

OffscreenCaptureConsumer::~OffscreenCaptureConsumer() = default;

void OffscreenCaptureConsumer::SetActive(bool active) {
  if (!active) {
    capturer_->Stop();
    return;
  }
  capturer_->Start(this, use_shared_texture_
                             ? content::VideoBufferType::kGpuMemoryBuffer
                             : content::VideoBufferType::kSharedMemory);
}

void OffscreenCaptureConsumer::SetFrameRate(int32_t rate) {
  capturer_->SetMinCapturePeriod(PeriodOf(rate));
}

}  // namespace vireo
