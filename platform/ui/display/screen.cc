/*
 * Answers which display holds, or lies closest to, a point, rectangle or window. The display list
 * is not kept here: each query asks for it again, so answers follow the current monitors. The only
 * state is the cursor point and the observers. The test controls change the monitor list first and
 * call the observers afterwards, so an observer that queries the screen sees the new layout.
 */
#include "platform/ui/display/screen.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/ui/display/win/screen_win.h"
#include "platform/win/window_world.h"

namespace display {
namespace {

// Zero inside the rectangle. The right and bottom edges lie outside it, hence the + 1: for x from
// 0 to a right edge of 100, a point at 99 gives 0 and one at 100 gives 1. The squares are 64-bit
// because a distance of 50000 already squares past the 32-bit range.
int64_t DistanceSquared(const gfx::Rect& rect, const gfx::Point& point) {
  const int64_t dx =
      point.x() < rect.x()
          ? rect.x() - point.x()
          : (point.x() >= rect.right() ? point.x() - rect.right() + 1 : 0);
  const int64_t dy =
      point.y() < rect.y()
          ? rect.y() - point.y()
          : (point.y() >= rect.bottom() ? point.y() - rect.bottom() + 1 : 0);
  return dx * dx + dy * dy;
}

int64_t SharedArea(const gfx::Rect& a, const gfx::Rect& b) {
  const int64_t left = std::max(a.x(), b.x());
  const int64_t right = std::min<int64_t>(a.right(), b.right());
  const int64_t top = std::max(a.y(), b.y());
  const int64_t bottom = std::min<int64_t>(a.bottom(), b.bottom());
  // Both extents must be positive: for rectangles apart on both axes, two negative extents would
  // multiply to a positive area.
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

}  // namespace

// static
Screen* Screen::GetScreen() {
  static Screen* screen = new Screen;
  return screen;
}

gfx::Point Screen::GetCursorScreenPoint() const {
  return cursor_;
}

std::vector<Display> Screen::GetAllDisplays() const {
  return win::ScreenWin::GetAllDisplays();
}

Display Screen::GetPrimaryDisplay() const {
  std::vector<Display> displays = GetAllDisplays();
  return displays.empty() ? Display() : displays.front();
}

Display Screen::GetDisplayNearestPoint(const gfx::Point& point) const {
  std::vector<Display> displays = GetAllDisplays();
  if (displays.empty()) {
    return Display();
  }
  const Display* nearest = &displays.front();
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const Display& display : displays) {
    const int64_t distance = DistanceSquared(display.bounds(), point);
    // Strictly less, so the earlier display wins a tie.
    if (distance < best) {
      best = distance;
      nearest = &display;
    }
  }
  // Returned as a copy, since `nearest` points into the local list.
  return *nearest;
}

Display Screen::GetDisplayNearestWindow(HWND window) const {
  return win::ScreenWin::GetDisplayNearestWindow(window);
}

Display Screen::GetDisplayMatching(const gfx::Rect& rect) const {
  std::vector<Display> displays = GetAllDisplays();
  const Display* match = nullptr;
  // Starting at 0 means a display that only touches `rect` never matches. An empty `rect` shares
  // no area with any display, so it goes on to the centre point below.
  int64_t best = 0;
  for (const Display& display : displays) {
    const int64_t area = SharedArea(display.bounds(), rect);
    if (area > best) {
      best = area;
      match = &display;
    }
  }
  if (match) {
    return *match;
  }
  return GetDisplayNearestPoint(
      gfx::Point(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2));
}

void Screen::AddObserver(DisplayObserver* observer) {
  observers_.AddObserver(observer);
}

void Screen::RemoveObserver(DisplayObserver* observer) {
  observers_.RemoveObserver(observer);
}

#if defined(VIREO_TESTING)
namespace {

::win::MonitorSpec SpecOf(const ScreenTestApi::Monitor& monitor) {
  // The spec is given edges, not a size: x 100 and width 50 become 100 and 150.
  const gfx::Rect& b = monitor.bounds;
  const gfx::Rect& w = monitor.work_area;
  return {{b.x(), b.y(), b.right(), b.bottom()},
          {w.x(), w.y(), w.right(), w.bottom()},
          monitor.dpi};
}

}  // namespace

// static
void ScreenTestApi::AddDisplay(const Monitor& monitor) {
  std::vector<::win::MonitorSpec> monitors = ::win::GetMonitorsForTesting();
  monitors.push_back(SpecOf(monitor));
  ::win::SetMonitorsForTesting(monitors);
  // Read after the monitors are set; the appended monitor's display is then the last one.
  const Display added = win::ScreenWin::GetAllDisplays().back();
  for (DisplayObserver& observer : Screen::GetScreen()->observers_) {
    observer.OnDisplayAdded(added);
  }
}

// static
bool ScreenTestApi::RemoveLastDisplays(size_t count) {
  std::vector<::win::MonitorSpec> monitors = ::win::GetMonitorsForTesting();
  // At least one monitor must remain. With three monitors a `count` of 2 leaves one, and a `count`
  // of 3 is refused before anything changes.
  if (count == 0 || monitors.size() <= count) {
    return false;
  }
  // Taken before the monitors shrink, because the removed displays are no longer listed
  // afterwards.
  std::vector<Display> displays = win::ScreenWin::GetAllDisplays();
  std::vector<Display> removed(displays.end() - count, displays.end());
  monitors.resize(monitors.size() - count);
  ::win::SetMonitorsForTesting(monitors);
  for (DisplayObserver& observer : Screen::GetScreen()->observers_) {
    observer.OnDisplaysRemoved(removed);
  }
  return true;
}

// static
bool ScreenTestApi::ChangeDisplay(size_t index,
                                  const Monitor& monitor,
                                  uint32_t changed_metrics) {
  std::vector<::win::MonitorSpec> monitors = ::win::GetMonitorsForTesting();
  if (index >= monitors.size()) {
    return false;
  }
  monitors[index] = SpecOf(monitor);
  ::win::SetMonitorsForTesting(monitors);
  // The observers get the display as it is after the change; `changed_metrics` is passed on as
  // given, not worked out from the difference.
  const Display changed = win::ScreenWin::GetAllDisplays()[index];
  for (DisplayObserver& observer : Screen::GetScreen()->observers_) {
    observer.OnDisplayMetricsChanged(changed, changed_metrics);
  }
  return true;
}

// static
void ScreenTestApi::SetCursorScreenPoint(const gfx::Point& point) {
  Screen::GetScreen()->cursor_ = point;
}

// static
size_t ScreenTestApi::ObserverCount() {
  size_t count = 0;
  for (DisplayObserver& observer : Screen::GetScreen()->observers_) {
    (void)observer;
    ++count;
  }
  return count;
}
#endif

}  // namespace display
