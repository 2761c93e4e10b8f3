#include "platform/ui/display/screen.h"

namespace display {

// static
Screen* Screen::GetScreen() {
  // Process-wide and never destroyed.
  static Screen* screen = new Screen;
  return screen;
}

}  // namespace display
