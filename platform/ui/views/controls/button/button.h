#ifndef PLATFORM_UI_VIEWS_CONTROLS_BUTTON_BUTTON_H_
#define PLATFORM_UI_VIEWS_CONTROLS_BUTTON_BUTTON_H_

#include "platform/base/functional/callback.h"
#include "platform/ui/gfx/slide_animation.h"
#include "platform/ui/views/view.h"

namespace gfx {
class Canvas;
}  // namespace gfx

namespace ui {
class Event;
}  // namespace ui

namespace views {

// A view that runs its pressed action when clicked: a left press and a
// release inside it, or Space or Enter while it has the focus. It keeps a
// visual state (normal, hovered, pressed, disabled) that paint reads, and
// a hover animation that rises while the button is hovered and falls when
// it returns to normal or is disabled, repainting at each step. UI thread
// only.
class Button : public View, public gfx::AnimationDelegate {
 public:
  VIEWS_DECLARE_METADATA();

  enum ButtonState {
    STATE_NORMAL = 0,
    STATE_HOVERED,
    STATE_PRESSED,
    STATE_DISABLED,
  };

  // The action; it gets the event that pressed the button. May be null.
  using PressedCallback = base::RepeatingCallback<void(const ui::Event&)>;

  explicit Button(PressedCallback callback = PressedCallback());
  ~Button() override;

  void SetCallback(PressedCallback callback) {
    callback_ = std::move(callback);
  }
  ButtonState GetState() const { return state_; }
  void SetState(ButtonState state);
  const gfx::SlideAnimation& hover_animation() const {
    return hover_animation_;
  }
  void SetTooltipText(const std::u16string& text) { tooltip_text_ = text; }
  const std::u16string& GetTooltipText() const { return tooltip_text_; }

  // The background, then `PaintButtonContents`.
  void OnPaint(gfx::Canvas* canvas) override;
  virtual void PaintButtonContents(gfx::Canvas* /*canvas*/) {}

  bool OnMousePressed(const ui::MouseEvent& event) override;
  void OnMouseReleased(const ui::MouseEvent& event) override;
  void OnMouseEntered(const ui::MouseEvent& event) override;
  void OnMouseExited(const ui::MouseEvent& event) override;
  bool OnKeyPressed(const ui::KeyEvent& event) override;

 protected:
  // Runs the action; `event` is what pressed the button.
  virtual void NotifyClick(const ui::Event& event);
  virtual void StateChanged(ButtonState /*old_state*/) {}
  void OnEnabledChanged() override;
  // gfx::AnimationDelegate:
  void AnimationProgressed(const gfx::SlideAnimation* animation) override;

 private:
  PressedCallback callback_;
  ButtonState state_ = STATE_NORMAL;
  gfx::SlideAnimation hover_animation_{this};
  std::u16string tooltip_text_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_BUTTON_BUTTON_H_
