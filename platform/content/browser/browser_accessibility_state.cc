#include "platform/content/public/browser/browser_accessibility_state.h"

#include <algorithm>

namespace content {

ScopedAccessibilityMode::ScopedAccessibilityMode(uint32_t mode) : mode_(mode) {}

ScopedAccessibilityMode::~ScopedAccessibilityMode() {
  BrowserAccessibilityState::GetInstance()->Remove(this);
}

// static
BrowserAccessibilityState* BrowserAccessibilityState::GetInstance() {
  // Never destroyed: scoped modes may outlive every other owner.
  static BrowserAccessibilityState* instance = new BrowserAccessibilityState;
  return instance;
}

BrowserAccessibilityState::BrowserAccessibilityState() = default;
BrowserAccessibilityState::~BrowserAccessibilityState() = default;

uint32_t BrowserAccessibilityState::GetAccessibilityMode() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  uint32_t mode = platform_mode_;
  for (const ScopedAccessibilityMode* scoped : scoped_modes_) {
    mode |= scoped->mode();
  }
  return mode;
}

std::unique_ptr<ScopedAccessibilityMode>
BrowserAccessibilityState::CreateScopedModeForProcess(uint32_t mode) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  std::unique_ptr<ScopedAccessibilityMode> scoped(
      new ScopedAccessibilityMode(mode));
  scoped_modes_.push_back(scoped.get());
  return scoped;
}

void BrowserAccessibilityState::Remove(const ScopedAccessibilityMode* scoped) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  scoped_modes_.erase(
      std::remove(scoped_modes_.begin(), scoped_modes_.end(), scoped),
      scoped_modes_.end());
}

}  // namespace content
