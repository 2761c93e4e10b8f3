/*
 * Finds a monitor's display id by comparing rectangles in physical pixels.
 */
#include "platform/ui/display/win/display_id.h"

#include <vector>

namespace display::win {

int64_t DisplayIdFromMonitorInfo(const MONITORINFOEXW& info) {
  const std::vector<::win::MonitorSpec> monitors =
      ::win::GetMonitorsForTesting();
  // All four edges must be equal, so a difference of one pixel is no match. Where monitors have
  // identical rectangles, the first in the list wins.
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RECT& bounds = monitors[i].bounds;
    if (bounds.left == info.rcMonitor.left &&
        bounds.top == info.rcMonitor.top &&
        bounds.right == info.rcMonitor.right &&
        bounds.bottom == info.rcMonitor.bottom) {
      // The screen numbers its displays from 1 in the monitors' order.
      return static_cast<int64_t>(i + 1);
    }
  }
  return -1;
}

}  // namespace display::win
