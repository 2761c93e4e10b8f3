#ifndef PLATFORM_UI_DISPLAY_SCREEN_H_
#define PLATFORM_UI_DISPLAY_SCREEN_H_

#include <cstdint>
#include <vector>

#include "platform/base/observer_list.h"
#include "platform/ui/display/display.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/win/windows_types.h"

namespace display {

// Told of display changes on the UI thread, inside the change.
class DisplayObserver {
 public:
  virtual void OnDisplayAdded(const Display& /*new_display*/) {}
  virtual void OnDisplaysRemoved(const std::vector<Display>& /*removed*/) {}
  // `changed_metrics`: the bits below.
  virtual void OnDisplayMetricsChanged(const Display& /*display*/,
                                       uint32_t /*changed_metrics*/) {}

 protected:
  virtual ~DisplayObserver() = default;
};

// The process's screen: the displays are the window world's monitors (so
// the pixel and DIP conversions agree with them), in its order, the first
// primary. UI thread only.
class Screen {
 public:
  enum DisplayMetric : uint32_t {
    DISPLAY_METRIC_NONE = 0,
    DISPLAY_METRIC_BOUNDS = 1 << 0,
    DISPLAY_METRIC_WORK_AREA = 1 << 1,
    DISPLAY_METRIC_DEVICE_SCALE_FACTOR = 1 << 2,
    DISPLAY_METRIC_ROTATION = 1 << 3,
    DISPLAY_METRIC_PRIMARY = 1 << 4,
  };

  // The process-wide screen, made on first use; never null here.
  static Screen* GetScreen();

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  gfx::Point GetCursorScreenPoint() const;
  std::vector<Display> GetAllDisplays() const;
  Display GetPrimaryDisplay() const;
  // The display containing the DIP point, else the one of least distance.
  Display GetDisplayNearestPoint(const gfx::Point& point) const;
  // The display sharing most area with the DIP rectangle; with none shared,
  // the one nearest its centre.
  Display GetDisplayMatching(const gfx::Rect& rect) const;
  // The display of the monitor nearest the native window `window`.
  Display GetDisplayNearestWindow(HWND window) const;

  void AddObserver(DisplayObserver* observer);
  void RemoveObserver(DisplayObserver* observer);

#if defined(VIREO_TESTING)
  void SetCursorScreenPointForTesting(const gfx::Point& point) {
    cursor_ = point;
  }
#endif

 private:
  friend class ScreenTestApi;
  Screen() = default;

  gfx::Point cursor_;
  base::ObserverList<DisplayObserver> observers_;
};

#if defined(VIREO_TESTING)
// Test controls: each changes the window world's monitors and tells the
// observers inside the call, as the platform does.
class ScreenTestApi {
 public:
  struct Monitor {
    gfx::Rect bounds;  // Physical pixels.
    gfx::Rect work_area;
    uint32_t dpi = 96;
  };
  // Appends a monitor; reports its display as added.
  static void AddDisplay(const Monitor& monitor);
  // Removes the last `count` monitors; reports their displays as removed,
  // in list order. False when there are not more than `count`.
  static bool RemoveLastDisplays(size_t count);
  // Replaces monitor `index` and reports `changed_metrics` for it.
  static bool ChangeDisplay(size_t index,
                            const Monitor& monitor,
                            uint32_t changed_metrics);
  static void SetCursorScreenPoint(const gfx::Point& point);
  static size_t ObserverCount();
};
#endif

}  // namespace display

#endif  // PLATFORM_UI_DISPLAY_SCREEN_H_
