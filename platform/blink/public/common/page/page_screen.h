#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_SCREEN_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_SCREEN_H_

#include "platform/ui/gfx/geometry/rect.h"

namespace blink {

// What a page is told of the window that shows it and of the display the
// window is on, in DIPs of the screen: the window's outer bounds, the
// display's bounds and work area, its device pixels per DIP, colour depth
// and rotation (0, 90, 180 or 270 degrees). `scale` is the emulated view's
// paint scale (1 unless emulated).
struct PageScreen {
  gfx::Rect window_bounds{0, 0, 800, 600};
  gfx::Rect screen_bounds{0, 0, 800, 600};
  gfx::Rect work_area{0, 0, 800, 600};
  float device_scale_factor = 1;
  int color_depth = 24;
  int rotation = 0;
  float scale = 1;

  bool operator==(const PageScreen&) const = default;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PAGE_PAGE_SCREEN_H_
