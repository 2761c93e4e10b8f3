#ifndef PLATFORM_UI_DISPLAY_WIN_SCREEN_WIN_H_
#define PLATFORM_UI_DISPLAY_WIN_SCREEN_WIN_H_

#include <vector>

#include "platform/ui/display/display.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/win/windows_types.h"

namespace display::win {

// The screens as device-independent pixels (DIP) and their conversions to
// and from physical pixels, from the window world's monitors: a monitor's
// DIP rectangle is its physical one divided by its scale (dots per inch /
// 96). UI thread only.
class ScreenWin {
 public:
  static std::vector<Display> GetAllDisplays();
  static Display GetDisplayNearestWindow(HWND hwnd);
  // `point` in DIP.
  static Display GetDisplayNearestPoint(const gfx::Point& point);

  // 1.0 for a null or dead handle's primary monitor.
  static float GetScaleFactorForHWND(HWND hwnd);

  // Physical to DIP and back at the scale of `hwnd`'s monitor. Edges are
  // rounded to the nearest integer, saturating at the int range.
  static gfx::Rect ScreenToDIPRect(HWND hwnd, const gfx::Rect& rect);
  static gfx::Rect DIPToScreenRect(HWND hwnd, const gfx::Rect& rect);
  static gfx::Size DIPToScreenSize(HWND hwnd, const gfx::Size& size);
  static gfx::Size ScreenToDIPSize(HWND hwnd, const gfx::Size& size);
  // At the scale of the monitor under the physical point.
  static gfx::Point ScreenToDIPPoint(const gfx::Point& point);
  static gfx::PointF ScreenToDIPPoint(const gfx::PointF& point);
  // At the scale of the display nearest the DIP point; rounded.
  static gfx::Point DIPToScreenPoint(const gfx::Point& point);
};

// The process's Windows screen object, made on first use.
ScreenWin* GetScreenWin();

}  // namespace display::win

#endif  // PLATFORM_UI_DISPLAY_WIN_SCREEN_WIN_H_
