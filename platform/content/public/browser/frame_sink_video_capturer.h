#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_SINK_VIDEO_CAPTURER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_SINK_VIDEO_CAPTURER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/base/time/time.h"
#include "platform/ui/gfx/geometry/size.h"

namespace content {

// Who a capturer captures for. This build delivers it no frames (an
// offscreen view asks its page for each frame itself), so it only names the
// receiver of a capture.
class FrameSinkVideoConsumer {
 public:
  virtual ~FrameSinkVideoConsumer() = default;
};

// The kind of buffer captured frames come in.
enum class VideoBufferType {
  kSharedMemory,
  kGpuMemoryBuffer,
};

// The engine's video capturer of a view's frame sink. This build has no
// frame sink to read: the capturer keeps its settings and whether it runs,
// and test builds journal each call in order; it captures no frames.
// Lives on the UI thread.
class FrameSinkVideoCapturer {
 public:
  // The engine's 32-bit ARGB pixel format.
  static constexpr int32_t kPixelFormatArgb = 10;

  FrameSinkVideoCapturer();
  FrameSinkVideoCapturer(const FrameSinkVideoCapturer&) = delete;
  FrameSinkVideoCapturer& operator=(const FrameSinkVideoCapturer&) = delete;
  // Stops capturing.
  ~FrameSinkVideoCapturer();

  void SetAutoThrottlingEnabled(bool enabled);
  void SetMinSizeChangePeriod(base::TimeDelta period);
  void SetFormat(int32_t pixel_format);
  // With lock-in on, an animation damaging at least `min_damaged_ratio` of
  // the frame sets the pace.
  void SetAnimationFpsLockIn(bool enabled, float min_damaged_ratio);
  void SetResolutionConstraints(const gfx::Size& min_size,
                                const gfx::Size& max_size,
                                bool use_fixed_aspect_ratio);
  // No two frames come closer than `period`.
  void SetMinCapturePeriod(base::TimeDelta period);
  // `consumer` is not owned and must outlive the capture (until `Stop` or
  // this capturer goes).
  void Start(FrameSinkVideoConsumer* consumer, VideoBufferType buffer_type);
  void Stop();

  bool is_capturing() const { return consumer_ != nullptr; }
  VideoBufferType buffer_type() const { return buffer_type_; }
  base::TimeDelta min_capture_period() const { return min_capture_period_; }

#if defined(VIREO_TESTING)
  // Each call, oldest first, as "SetFormat(10)".
  const std::vector<std::string>& JournalForTesting() const {
    return journal_;
  }
#endif

 private:
  void Record(const std::string& entry);

  THREAD_CHECKER(thread_checker_);
  FrameSinkVideoConsumer* consumer_ = nullptr;  // Not owned; see `Start`.
  VideoBufferType buffer_type_ = VideoBufferType::kSharedMemory;
  base::TimeDelta min_capture_period_;
  std::vector<std::string> journal_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_SINK_VIDEO_CAPTURER_H_
