/*
 * Keeps the process-wide accessibility mode as a set of bits from two sources: flags switched
 * directly, and scoped objects handed to callers. The effective mode is not stored but combined
 * anew at each query. A scoped object does not list itself; the state lists it on creation, and
 * its destructor takes it off again.
 */
#include "platform/content/public/browser/browser_accessibility_state.h"

#include <algorithm>
#include <string>
#include <vector>

namespace content {

ScopedAccessibilityMode::ScopedAccessibilityMode(uint64_t mode) : mode_(mode) {}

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

// Platform flags 1 with scopes of 2 and 6 give 7. Dropping the scope of 6 leaves 3, because the
// other scope still holds bit 2.
uint64_t BrowserAccessibilityState::GetAccessibilityMode() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  uint64_t mode = platform_mode_;
  for (const ScopedAccessibilityMode* scoped : scoped_modes_) {
    mode |= scoped->mode();
  }
  return mode;
}

std::unique_ptr<ScopedAccessibilityMode>
BrowserAccessibilityState::CreateScopedModeForProcess(uint64_t mode) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  std::unique_ptr<ScopedAccessibilityMode> scoped(
      new ScopedAccessibilityMode(mode));
  // The list keeps a plain pointer while the caller owns the object, so the entry stays valid only
  // because the destructor calls `Remove`.
  scoped_modes_.push_back(scoped.get());
  return scoped;
}

void BrowserAccessibilityState::SetProcessModeFlags(uint64_t flags, bool on) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Only the platform's bits change here: turning 4 off in 5 leaves 1, yet 4 stays in the
  // effective mode while a live scope holds it.
  platform_mode_ = on ? platform_mode_ | flags : platform_mode_ & ~flags;
}

// static
std::string BrowserAccessibilityState::DetailLevelText(int level) {
  static constexpr const char* kTexts[] = {"none", "basic", "standard",
                                           "complete"};
  return level >= 0 && level < 4 ? kTexts[level] : "unknown";
}

// static
std::vector<std::string> BrowserAccessibilityState::GetSupportedApiTypes() {
  // The engine's own tree and the views' tree; no platform API is served.
  return {"engine", "views"};
}

// static
std::string BrowserAccessibilityState::DefaultApiType() {
  return "views";
}

void BrowserAccessibilityState::Remove(const ScopedAccessibilityMode* scoped) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  scoped_modes_.erase(
      std::remove(scoped_modes_.begin(), scoped_modes_.end(), scoped),
      scoped_modes_.end());
}

}  // namespace content
