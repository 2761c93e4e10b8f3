/*
 * Turns mouse and key input into a visual state and clicks. Every state change goes through
 * `SetState`, which drives the hover animation, calls the `StateChanged` hook and schedules a
 * repaint.
 */
#include "platform/ui/views/controls/button/button.h"

#include "platform/ui/events/event.h"
#include "platform/ui/gfx/canvas.h"

namespace views {

VIEWS_DEFINE_METADATA(Button, View);

Button::Button(PressedCallback callback) : callback_(std::move(callback)) {
  SetFocusBehavior(FocusBehavior::kAlways);
  SetAccessibleRole(AccessibilityRole::kButton);
}

Button::~Button() = default;

void Button::SetState(ButtonState state) {
  if (state == state_) {
    return;
  }
  const ButtonState old_state = state_;
  state_ = state;
  // Pressing leaves the animation where it is, so a press on a hovered button does not fade the
  // hover effect.
  if (state == STATE_HOVERED) {
    hover_animation_.Show();
  } else if (state != STATE_PRESSED) {
    hover_animation_.Hide();
  }
  StateChanged(old_state);
  SchedulePaint();
}

void Button::AnimationProgressed(const gfx::SlideAnimation* /*animation*/) {
  SchedulePaint();
}

void Button::OnEnabledChanged() {
  SetState(GetEnabled() ? STATE_NORMAL : STATE_DISABLED);
}

void Button::OnPaint(gfx::Canvas* canvas) {
  View::OnPaint(canvas);
  PaintButtonContents(canvas);
}

bool Button::OnMousePressed(const ui::MouseEvent& event) {
  if (!GetEnabled() || !event.IsOnlyLeftMouseButton()) {
    return false;
  }
  SetState(STATE_PRESSED);
  RequestFocus();
  return true;
}

void Button::OnMouseReleased(const ui::MouseEvent& event) {
  // Disabling the button during a press moves it to `STATE_DISABLED`, so the release that follows
  // does not click.
  if (state_ != STATE_PRESSED) {
    return;
  }
  if (!GetLocalBounds().Contains(event.location().x(), event.location().y())) {
    SetState(STATE_NORMAL);
    return;
  }
  // Set before the action runs, so the callback finds the button hovered rather than pressed.
  SetState(STATE_HOVERED);
  NotifyClick(event);
}

void Button::OnMouseEntered(const ui::MouseEvent& /*event*/) {
  // Only a normal button becomes hovered, so the pointer coming back during a press leaves the
  // pressed state alone.
  if (GetEnabled() && state_ == STATE_NORMAL) {
    SetState(STATE_HOVERED);
  }
}

void Button::OnMouseExited(const ui::MouseEvent& /*event*/) {
  if (GetEnabled() && state_ == STATE_HOVERED) {
    SetState(STATE_NORMAL);
  }
}

bool Button::OnKeyPressed(const ui::KeyEvent& event) {
  // Character events are skipped, so a keystroke delivered both as a key and as a character clicks
  // once.
  if (!GetEnabled() || event.is_char() ||
      (event.key_code() != ui::VKEY_SPACE &&
       event.key_code() != ui::VKEY_RETURN)) {
    return false;
  }
  NotifyClick(event);
  return true;
}

void Button::NotifyClick(const ui::Event& event) {
  if (callback_) {
    callback_.Run(event);
  }
}

}  // namespace views
