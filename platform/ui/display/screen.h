#ifndef PLATFORM_UI_DISPLAY_SCREEN_H_
#define PLATFORM_UI_DISPLAY_SCREEN_H_

#include "platform/ui/gfx/geometry/point.h"

namespace display {

// The process-wide screen: where the pointer is, in screen coordinates.
// On this machine the pointer moves only when test controls move it. UI
// thread only.
class Screen {
 public:
  static Screen* GetScreen();

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  gfx::Point GetCursorScreenPoint() const { return cursor_; }

#if defined(VIREO_TESTING)
  void SetCursorScreenPointForTesting(const gfx::Point& point) {
    cursor_ = point;
  }
#endif

 private:
  Screen() = default;

  gfx::Point cursor_;
};

}  // namespace display

#endif  // PLATFORM_UI_DISPLAY_SCREEN_H_
