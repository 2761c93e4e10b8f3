// What a contents tells its page of the window and display that show it,
// with device emulation's screen, view place and scale applied.
#include "platform/content/public/browser/web_contents.h"
#include "platform/ui/display/display.h"
#include "platform/ui/display/screen.h"

namespace content {

void WebContents::SetWindowScreen(const PageScreen& screen) {
  if (window_screen_ == screen) {
    return;
  }
  window_screen_ = screen;
  OnPageScreenChanged();
}

void WebContents::SetEmulatedScreenGeometry(
    const gfx::Size& screen_size,
    std::optional<gfx::Point> view_position,
    float scale) {
  if (!(scale > 0) || scale > 1000) {
    scale = 1;
  }
  if (screen_size == emulated_screen_size_ &&
      view_position == emulated_view_position_ && scale == emulated_scale_) {
    return;
  }
  emulated_screen_size_ = screen_size;
  emulated_view_position_ = view_position;
  emulated_scale_ = scale;
  OnPageScreenChanged();
}

PageScreen WebContents::GetPageScreen() const {
  PageScreen screen;
  if (window_screen_) {
    screen = *window_screen_;
  } else {
    // No window has told: the primary display, the view at its corner.
    const display::Display primary =
        display::Screen::GetScreen()->GetPrimaryDisplay();
    if (!primary.bounds().IsEmpty()) {
      screen.screen_bounds = primary.bounds();
      screen.work_area = primary.work_area();
      screen.device_scale_factor = primary.device_scale_factor();
      screen.color_depth = primary.color_depth();
      screen.rotation = primary.RotationAsDegree();
    }
    screen.window_bounds =
        gfx::Rect(screen.screen_bounds.x(), screen.screen_bounds.y(),
                  viewport_size_.width(), viewport_size_.height());
  }
  // An emulated screen is all available; the emulated view is the window.
  if (!emulated_screen_size_.IsEmpty()) {
    screen.screen_bounds = gfx::Rect(emulated_screen_size_);
    screen.work_area = screen.screen_bounds;
  }
  if (emulated_view_size_) {
    screen.window_bounds =
        gfx::Rect(screen.window_bounds.x(), screen.window_bounds.y(),
                  emulated_view_size_->width(), emulated_view_size_->height());
  }
  if (emulated_view_position_) {
    screen.window_bounds =
        gfx::Rect(emulated_view_position_->x(), emulated_view_position_->y(),
                  screen.window_bounds.width(), screen.window_bounds.height());
  }
  if (emulated_device_scale_factor_ > 0) {
    screen.device_scale_factor = emulated_device_scale_factor_;
  }
  screen.scale = emulated_scale_;
  return screen;
}

}  // namespace content
