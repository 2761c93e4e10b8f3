/*
 * Gives three navigation throttles their constructors and the names they are logged under. None of
 * them overrides a check, so what happens to a navigation is left to the NavigationThrottle base
 * class.
 */
#include "platform/extensions/navigation_throttles.h"

#include <utility>

namespace extensions {

ExtensionNavigationThrottle::ExtensionNavigationThrottle(
    content::NavigationHandle* navigation)
    : NavigationThrottle(navigation) {}

const char* ExtensionNavigationThrottle::GetNameForLogging() {
  return "ExtensionNavigationThrottle";
}

ViewerFrameNavigationThrottle::ViewerFrameNavigationThrottle(
    content::NavigationHandle* navigation)
    : NavigationThrottle(navigation) {}

const char* ViewerFrameNavigationThrottle::GetNameForLogging() {
  return "ViewerFrameNavigationThrottle";
}

// Takes over the delegate, which is freed with the throttle, so a pointer from delegate() must not
// be kept longer. A null delegate is stored as it is.
ViewerStreamNavigationThrottle::ViewerStreamNavigationThrottle(
    content::NavigationHandle* navigation,
    std::unique_ptr<ViewerStreamDelegate> delegate)
    : NavigationThrottle(navigation), delegate_(std::move(delegate)) {}

ViewerStreamNavigationThrottle::~ViewerStreamNavigationThrottle() = default;

const char* ViewerStreamNavigationThrottle::GetNameForLogging() {
  return "ViewerStreamNavigationThrottle";
}

}  // namespace extensions
