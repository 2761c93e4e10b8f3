#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/threading/thread_checker.h"

namespace content {

class BrowserAccessibilityState;

// Keeps its bits in the process's accessibility mode while it lives.
class ScopedAccessibilityMode {
 public:
  ScopedAccessibilityMode(const ScopedAccessibilityMode&) = delete;
  ScopedAccessibilityMode& operator=(const ScopedAccessibilityMode&) = delete;
  ~ScopedAccessibilityMode();

  uint32_t mode() const { return mode_; }

 private:
  friend class BrowserAccessibilityState;
  explicit ScopedAccessibilityMode(uint32_t mode);

  const uint32_t mode_;
};

// The process-wide accessibility mode: the bits assistive technology asked
// for, combined with those of every live scoped mode. This build has no
// assistive technology; tests set its bits. Lives on the UI thread.
class BrowserAccessibilityState {
 public:
  static BrowserAccessibilityState* GetInstance();

  BrowserAccessibilityState(const BrowserAccessibilityState&) = delete;
  BrowserAccessibilityState& operator=(const BrowserAccessibilityState&) =
      delete;

  uint32_t GetAccessibilityMode() const;
  std::unique_ptr<ScopedAccessibilityMode> CreateScopedModeForProcess(
      uint32_t mode);

#if defined(VIREO_TESTING)
  // The bits of assistive technology on the machine.
  void SetPlatformModeForTesting(uint32_t mode) {
    platform_mode_ = mode;
  }
#endif

 private:
  friend class ScopedAccessibilityMode;
  BrowserAccessibilityState();
  ~BrowserAccessibilityState();

  void Remove(const ScopedAccessibilityMode* scoped);

  THREAD_CHECKER(thread_checker_);
  uint32_t platform_mode_ = 0;
  std::vector<const ScopedAccessibilityMode*> scoped_modes_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_
