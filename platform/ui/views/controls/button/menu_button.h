#ifndef PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_H_
#define PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_H_

#include <memory>
#include <string>

#include "platform/ui/views/controls/button/label_button.h"

namespace views {

class MenuButtonController;

// A label button that opens a menu: its controller runs the action on
// press rather than on click. UI thread only.
class MenuButton : public LabelButton {
 public:
  VIEWS_DECLARE_METADATA();

  MenuButton(PressedCallback callback, const std::u16string& text);
  ~MenuButton() override;

  MenuButtonController* button_controller() const { return controller_.get(); }
  // As a press of the button; `event` is what pressed it.
  bool Activate(const ui::Event& event);

  bool OnMousePressed(const ui::MouseEvent& event) override;
  void OnMouseReleased(const ui::MouseEvent& event) override;
  bool OnKeyPressed(const ui::KeyEvent& event) override;

 private:
  std::unique_ptr<MenuButtonController> controller_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_BUTTON_MENU_BUTTON_H_
