/*
 * Takes the settings and the consumer of a video capture and, in testing builds, writes each call
 * as text to a journal. Just the consumer, the buffer type and the minimum capture period are
 * stored; the other setters leave no more than their entry. All calls except the private-use text
 * helpers check that they run on the capturer's thread.
 */
#include "platform/content/public/browser/frame_sink_video_capturer.h"

#include <cstdio>

namespace content {

namespace {

std::string SizeText(const gfx::Size& size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

}  // namespace

FrameSinkVideoCapturer::FrameSinkVideoCapturer() = default;

FrameSinkVideoCapturer::~FrameSinkVideoCapturer() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  consumer_ = nullptr;
}

// Without the testing define the body is empty, hence the unused marker; callers build their text
// either way.
void FrameSinkVideoCapturer::Record([[maybe_unused]] const std::string& entry) {
#if defined(VIREO_TESTING)
  journal_.push_back(entry);
#endif
}

void FrameSinkVideoCapturer::SetAutoThrottlingEnabled(bool enabled) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A bool prints as a digit, so true gives "SetAutoThrottlingEnabled(1)".
  Record("SetAutoThrottlingEnabled(" + std::to_string(enabled) + ")");
}

void FrameSinkVideoCapturer::SetMinSizeChangePeriod(base::TimeDelta period) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Record("SetMinSizeChangePeriod(" + std::to_string(period.InMicroseconds()) +
         ")");
}

void FrameSinkVideoCapturer::SetFormat(int32_t pixel_format) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Record("SetFormat(" + std::to_string(pixel_format) + ")");
}

void FrameSinkVideoCapturer::SetAnimationFpsLockIn(bool enabled,
                                                   float min_damaged_ratio) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  char ratio[32];
  // The short form drops trailing zeros: 0.5 is written "0.5", where std::to_string would give
  // "0.500000".
  std::snprintf(ratio, sizeof(ratio), "%g", min_damaged_ratio);
  Record("SetAnimationFpsLockIn(" + std::to_string(enabled) + ", " + ratio +
         ")");
}

void FrameSinkVideoCapturer::SetResolutionConstraints(
    const gfx::Size& min_size,
    const gfx::Size& max_size,
    bool use_fixed_aspect_ratio) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Record("SetResolutionConstraints(" + SizeText(min_size) + ", " +
         SizeText(max_size) + ", " + std::to_string(use_fixed_aspect_ratio) +
         ")");
}

void FrameSinkVideoCapturer::SetMinCapturePeriod(base::TimeDelta period) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  min_capture_period_ = period;
  // The unbounded period is written as a word; others are in microseconds, so 5 ms reads 5000.
  Record("SetMinCapturePeriod(" +
         (period.is_max() ? std::string("max")
                          : std::to_string(period.InMicroseconds())) +
         ")");
}

void FrameSinkVideoCapturer::Start(FrameSinkVideoConsumer* consumer,
                                   VideoBufferType buffer_type) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A second Start replaces the consumer and buffer type without telling the earlier consumer.
  consumer_ = consumer;
  buffer_type_ = buffer_type;
  Record(std::string("Start(") +
         (buffer_type == VideoBufferType::kGpuMemoryBuffer ? "gpu-memory-buffer"
                                                           : "shared-memory") +
         ")");
}

void FrameSinkVideoCapturer::Stop() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The consumer is dropped without a call to it; the period and buffer type keep their values.
  consumer_ = nullptr;
  Record("Stop()");
}

}  // namespace content
