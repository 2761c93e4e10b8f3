#ifndef PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_CONTROLLER_H_
#define PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_CONTROLLER_H_

#include "platform/ui/views/controls/button/button.h"

namespace views {

class MenuButton;

// How a menu button takes input: its action runs when the left button goes
// down (so the menu opens under the pointer), and for Space, Enter and Down
// while it has the focus. Owned by its button; UI thread only.
class MenuButtonController {
 public:
  MenuButtonController(MenuButton* button, Button::PressedCallback callback);
  MenuButtonController(const MenuButtonController&) = delete;
  MenuButtonController& operator=(const MenuButtonController&) = delete;
  ~MenuButtonController();

  // Runs the action with `event`; false when the button is disabled.
  bool Activate(const ui::Event& event);
  bool OnMousePressed(const ui::MouseEvent& event);
  bool OnKeyPressed(const ui::KeyEvent& event);

  MenuButton* button() const { return button_; }
  int activations() const { return activations_; }

 private:
  MenuButton* const button_;  // Owns this.
  Button::PressedCallback callback_;
  int activations_ = 0;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_CONTROLLER_H_
