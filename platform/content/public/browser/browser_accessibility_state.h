#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_

#include <cstdint>
#include <memory>
#include <string>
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

  uint64_t mode() const { return mode_; }

 private:
  friend class BrowserAccessibilityState;
  explicit ScopedAccessibilityMode(uint64_t mode);

  const uint64_t mode_;
};

// The process-wide accessibility mode (64 bits, the low 32 the mode flags):
// the bits assistive technology asked for and those the accessibility page
// set, combined with those of every live scoped mode. This build has no
// assistive technology; tests set its bits. Lives on the UI thread.
class BrowserAccessibilityState {
 public:
  static BrowserAccessibilityState* GetInstance();

  BrowserAccessibilityState(const BrowserAccessibilityState&) = delete;
  BrowserAccessibilityState& operator=(const BrowserAccessibilityState&) =
      delete;

  uint64_t GetAccessibilityMode() const;
  std::unique_ptr<ScopedAccessibilityMode> CreateScopedModeForProcess(
      uint64_t mode);
  // Sets or clears `flags` of the process's own mode.
  void SetProcessModeFlags(uint64_t flags, bool on);

  // Whether the mode may be changed from the accessibility page.
  bool AreModeChangesAllowed() const { return mode_changes_allowed_; }
  // Whether the machine has an accessibility platform the engine serves.
  bool HasPlatformSupport() const { return platform_support_; }
  // How much of a page's tree the engine keeps, 0 (least) to 3.
  int GetDetailLevel() const { return detail_level_; }
  static std::string DetailLevelText(int level);

  // The accessibility API types the engine can show a tree as, in its
  // order, and the one it shows without a choice.
  static std::vector<std::string> GetSupportedApiTypes();
  static std::string DefaultApiType();

#if defined(VIREO_TESTING)
  // The bits of assistive technology on the machine.
  void SetPlatformModeForTesting(uint64_t mode) {
    platform_mode_ = mode;
  }
  void SetModeChangesAllowedForTesting(bool allowed) {
    mode_changes_allowed_ = allowed;
  }
  void SetPlatformSupportForTesting(bool supported) {
    platform_support_ = supported;
  }
  void SetDetailLevelForTesting(int level) {
    detail_level_ = level;
  }
#endif

 private:
  friend class ScopedAccessibilityMode;
  BrowserAccessibilityState();
  ~BrowserAccessibilityState();

  void Remove(const ScopedAccessibilityMode* scoped);

  THREAD_CHECKER(thread_checker_);
  uint64_t platform_mode_ = 0;
  bool mode_changes_allowed_ = true;
  bool platform_support_ = false;
  int detail_level_ = 3;
  std::vector<const ScopedAccessibilityMode*> scoped_modes_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_ACCESSIBILITY_STATE_H_
