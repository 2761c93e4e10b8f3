/*
 * Runs a menu button's action when it is pressed, not when it is released. The button hands its
 * input to the controller, which filters it and sends accepted presses, keys and direct calls
 * through `Activate`. The enabled check and the activation count live there.
 */
#include "platform/ui/views/controls/button/menu_button.h"

#include "platform/ui/events/event.h"
#include "platform/ui/views/controls/button/menu_button_controller.h"

namespace views {

VIEWS_DEFINE_METADATA(MenuButton, LabelButton);

MenuButtonController::MenuButtonController(MenuButton* button,
                                           Button::PressedCallback callback)
    : button_(button), callback_(std::move(callback)) {}

MenuButtonController::~MenuButtonController() = default;

bool MenuButtonController::Activate(const ui::Event& event) {
  if (!button_->GetEnabled()) {
    return false;
  }
  // Counted before the callback runs, so the callback sees its own activation included. A null
  // callback still counts.
  ++activations_;
  if (callback_) {
    callback_.Run(event);
  }
  return true;
}

bool MenuButtonController::OnMousePressed(const ui::MouseEvent& event) {
  if (!event.IsOnlyLeftMouseButton()) {
    return false;
  }
  // The focus is requested before the action, so it does not pull the focus back from whatever the
  // action opens.
  button_->RequestFocus();
  return Activate(event);
}

bool MenuButtonController::OnKeyPressed(const ui::KeyEvent& event) {
  if (event.is_char()) {
    return false;
  }
  switch (event.key_code()) {
    case ui::VKEY_SPACE:
    case ui::VKEY_RETURN:
    case ui::VKEY_DOWN:
      return Activate(event);
    default:
      return false;
  }
}

// The base class gets an empty callback, as the action belongs to the controller.
MenuButton::MenuButton(PressedCallback callback, const std::u16string& text)
    : LabelButton(PressedCallback(), text),
      controller_(
          std::make_unique<MenuButtonController>(this, std::move(callback))) {}

MenuButton::~MenuButton() = default;

bool MenuButton::Activate(const ui::Event& event) {
  return controller_->Activate(event);
}

bool MenuButton::OnMousePressed(const ui::MouseEvent& event) {
  return controller_->OnMousePressed(event);
}

void MenuButton::OnMouseReleased(const ui::MouseEvent& /*event*/) {
  // The press already ran the action.
}

bool MenuButton::OnKeyPressed(const ui::KeyEvent& event) {
  return controller_->OnKeyPressed(event);
}

}  // namespace views
