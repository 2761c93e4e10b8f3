/*
 * Builds displays from the window world's monitors afresh on each call and converts between
 * physical pixels and DIP. Physical to DIP uses the reciprocal of the scale, and the way back uses
 * the scale itself. Integer conversions round every coordinate through `ScaleEdge`, so a round
 * trip can shift a value slightly. A display's id is its monitor's list index plus one.
 */
#include "platform/ui/display/win/screen_win.h"

#include <cmath>
#include <limits>

#include "platform/win/window_world.h"

namespace display::win {
namespace {

float ScaleOfDpi(UINT dpi) {
  return static_cast<float>(dpi) / 96.0f;
}

// Halves round away from zero, so 3 at 1.5 gives 5. The limits are applied before the cast because
// converting an out-of-range double to int is undefined.
int ScaleEdge(int value, double factor) {
  const double scaled = std::round(static_cast<double>(value) * factor);
  // Written as a negation so that NaN, which fails every comparison, ends here too instead of
  // reaching the cast.
  if (!(scaled > std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (scaled >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(scaled);
}

// Scales the edges and takes the size from them, so neighbours still meet without a gap or
// overlap. At 1.5, x 1 with width 1 becomes 2 to 3, and the rectangle starting at x 2 begins at 3.
gfx::Rect ScaleRect(const gfx::Rect& rect, double factor) {
  if (factor == 1.0) {
    return rect;
  }
  const int left = ScaleEdge(rect.x(), factor);
  const int top = ScaleEdge(rect.y(), factor);
  const int64_t right = ScaleEdge(rect.right(), factor);
  const int64_t bottom = ScaleEdge(rect.bottom(), factor);
  const int width = rect.width() == 0 ? 0 : static_cast<int>(right - left);
  const int height = rect.height() == 0 ? 0 : static_cast<int>(bottom - top);
  return gfx::Rect(left, top, width, height);
}

gfx::Rect FromRECT(const RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top);
}

Display MakeDisplay(size_t index, const ::win::MonitorSpec& monitor) {
  const double factor = 1.0 / ScaleOfDpi(monitor.dpi);
  Display display(static_cast<int64_t>(index + 1));
  display.set_bounds(ScaleRect(FromRECT(monitor.bounds), factor));
  display.set_work_area(ScaleRect(FromRECT(monitor.work_area), factor));
  display.set_native_origin(
      gfx::Point(monitor.bounds.left, monitor.bounds.top));
  display.set_device_scale_factor(ScaleOfDpi(monitor.dpi));
  display.set_detected(true);
  return display;
}

}  // namespace

// static
std::vector<Display> ScreenWin::GetAllDisplays() {
  std::vector<Display> displays;
  const std::vector<::win::MonitorSpec> monitors =
      ::win::GetMonitorsForTesting();
  for (size_t i = 0; i < monitors.size(); ++i) {
    displays.push_back(MakeDisplay(i, monitors[i]));
  }
  return displays;
}

// static
Display ScreenWin::GetDisplayNearestWindow(HWND hwnd) {
  const HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  const std::vector<::win::MonitorSpec> monitors =
      ::win::GetMonitorsForTesting();
  // Reads the handle's value as 16 times the monitor's one-based position: 32 gives index 1. A
  // null handle would wrap round to a huge index, so the lookup above asks for the nearest
  // monitor.
  const size_t index = reinterpret_cast<uintptr_t>(monitor) / 16 - 1;
  return MakeDisplay(index, monitors[index]);
}

// static
Display ScreenWin::GetDisplayNearestPoint(const gfx::Point& point) {
  const std::vector<Display> displays = GetAllDisplays();
  for (const Display& display : displays) {
    if (display.bounds().Contains(point)) {
      return display;
    }
  }
  return displays.front();
}

// static
float ScreenWin::GetScaleFactorForHWND(HWND hwnd) {
  return ScaleOfDpi(GetDpiForWindow(hwnd));
}

// static
gfx::Rect ScreenWin::ScreenToDIPRect(HWND hwnd, const gfx::Rect& rect) {
  return ScaleRect(rect, 1.0 / GetScaleFactorForHWND(hwnd));
}

// static
gfx::Rect ScreenWin::DIPToScreenRect(HWND hwnd, const gfx::Rect& rect) {
  return ScaleRect(rect, GetScaleFactorForHWND(hwnd));
}

// static
gfx::Size ScreenWin::DIPToScreenSize(HWND hwnd, const gfx::Size& size) {
  // Treats the size as a rectangle at the origin, so it gets the same rounding and limits: a width
  // of 101 at 1.5 becomes 152.
  return DIPToScreenRect(hwnd, gfx::Rect(size)).size();
}

// static
gfx::Size ScreenWin::ScreenToDIPSize(HWND hwnd, const gfx::Size& size) {
  return ScreenToDIPRect(hwnd, gfx::Rect(size)).size();
}

// static
gfx::Point ScreenWin::ScreenToDIPPoint(const gfx::Point& point) {
  const HMONITOR monitor =
      MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST);
  const double factor = 1.0 / ScaleOfDpi(GetDpiForMonitor(monitor));
  return gfx::Point(ScaleEdge(point.x(), factor), ScaleEdge(point.y(), factor));
}

// static
gfx::PointF ScreenWin::ScreenToDIPPoint(const gfx::PointF& point) {
  // The fraction is dropped only to find the monitor. The result is divided unrounded, so x 100.5
  // at 1.5 gives 67.
  const HMONITOR monitor = MonitorFromPoint(
      POINT{static_cast<LONG>(point.x()), static_cast<LONG>(point.y())},
      MONITOR_DEFAULTTONEAREST);
  const float scale = ScaleOfDpi(GetDpiForMonitor(monitor));
  return gfx::PointF(point.x() / scale, point.y() / scale);
}

// static
gfx::Point ScreenWin::DIPToScreenPoint(const gfx::Point& point) {
  // The scale has to be chosen from the DIP point, as the physical one is not known yet. At 1.5, x
  // 1280 becomes 1920.
  const double factor = GetDisplayNearestPoint(point).device_scale_factor();
  return gfx::Point(ScaleEdge(point.x(), factor), ScaleEdge(point.y(), factor));
}

ScreenWin* GetScreenWin() {
  // Holds no state, since the conversions are static; it is never deleted.
  static ScreenWin* screen = new ScreenWin;
  return screen;
}

}  // namespace display::win
