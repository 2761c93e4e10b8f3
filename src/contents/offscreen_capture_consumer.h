#ifndef SRC_CONTENTS_OFFSCREEN_CAPTURE_CONSUMER_H_
#define SRC_CONTENTS_OFFSCREEN_CAPTURE_CONSUMER_H_

#include <cstdint>
#include <memory>

#include "platform/content/public/browser/frame_sink_video_capturer.h"

namespace vireo {

// Drives the engine's video capturer of an offscreen view where the engine
// composites on the GPU: configures it once, starts and stops it with the
// view's painting (GPU-buffer frames with shared textures) and gives it
// the view's rate as the shortest period between frames. Owned by the
// view. UI thread.
class OffscreenCaptureConsumer : public content::FrameSinkVideoConsumer {
 public:
  // The capturer takes at least this much of a frame damaged by one
  // animation as the pace it locks in to (lock-in is off).
  static constexpr float kAnimationLockInRatio = 0.5f;
  static constexpr int kMaxCaptureSide = 32'767;

  // Configured for frames no faster than `frame_rate`, the view's.
  OffscreenCaptureConsumer(bool use_shared_texture, int32_t frame_rate);
  OffscreenCaptureConsumer(const OffscreenCaptureConsumer&) = delete;
  OffscreenCaptureConsumer& operator=(const OffscreenCaptureConsumer&) = delete;
  ~OffscreenCaptureConsumer() override;

  void SetActive(bool active);
  // A rate of 0 or less leaves frames no shortest period.
  void SetFrameRate(int32_t rate);

  const content::FrameSinkVideoCapturer& capturer() const { return *capturer_; }

 private:
  const bool use_shared_texture_;
  std::unique_ptr<content::FrameSinkVideoCapturer> capturer_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_OFFSCREEN_CAPTURE_CONSUMER_H_
