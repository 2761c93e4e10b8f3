/*
 * Calls button event handlers directly, without a widget, and checks state, presses, layout and
 * painting. Mouse and Key build the events, and Presses supplies a callback that logs the type of
 * the event behind each press. A plain button fires when the mouse is released inside it, whereas
 * a menu button fires on the mouse press, and the log tells the two apart. The label and painting
 * tests need no callback and read the geometry and the recorded canvas operations instead.
 */
#include "platform/ui/views/controls/button/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/ui/events/event.h"
#include "platform/ui/gfx/canvas.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/ui/views/controls/button/label_button.h"
#include "platform/ui/views/controls/button/menu_button.h"
#include "platform/ui/views/controls/button/menu_button_controller.h"

namespace views {
namespace {

// The last argument keeps only the left-button bit of the flags, so a right press is passed with 0
// there.
ui::MouseEvent Mouse(ui::EventType type, int x, int y, int flags) {
  return ui::MouseEvent(type, gfx::Point(x, y), flags,
                        flags & ui::EF_LEFT_MOUSE_BUTTON);
}

ui::KeyEvent Key(ui::KeyboardCode code) {
  return ui::KeyEvent(ui::EventType::kKeyPressed, code, ui::EF_NONE);
}

// Counts presses and keeps the type of the event of each.
struct Presses {
  // The callback holds a raw pointer to the vector, so this object must stay in place and outlive
  // the button. The tests declare it before the button for that reason.
  Button::PressedCallback Callback() {
    return base::BindRepeating(
        [](std::vector<ui::EventType>* types, const ui::Event& event) {
          types->push_back(event.type());
        },
        &types);
  }
  std::vector<ui::EventType> types;
};

TEST(ButtonTest, ClickNeedsALeftPressAndAReleaseInside) {
  using T = ui::EventType;
  constexpr int kLeft = ui::EF_LEFT_MOUSE_BUTTON;
  Presses presses;
  Button button(presses.Callback());
  button.SetBounds(0, 0, 40, 20);
  // State and press count are those expected after the event. The steps share one button, so each
  // starts where the one before ended. A release at x = 50 is outside the 40 wide button: it
  // returns to normal with no press, while a release at x = 5 leaves it hovered and counts one.
  struct Step {
    ui::MouseEvent event;
    Button::ButtonState state;
    size_t presses;
  } steps[] = {
      {Mouse(T::kMouseEntered, 5, 5, 0), Button::STATE_HOVERED, 0},
      {Mouse(T::kMousePressed, 5, 5, ui::EF_RIGHT_MOUSE_BUTTON),
       Button::STATE_HOVERED, 0},
      {Mouse(T::kMousePressed, 5, 5, kLeft), Button::STATE_PRESSED, 0},
      {Mouse(T::kMouseReleased, 50, 5, kLeft), Button::STATE_NORMAL, 0},
      {Mouse(T::kMousePressed, 5, 5, kLeft), Button::STATE_PRESSED, 0},
      {Mouse(T::kMouseReleased, 5, 5, kLeft), Button::STATE_HOVERED, 1},
      {Mouse(T::kMouseExited, 50, 5, 0), Button::STATE_NORMAL, 1},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const ui::MouseEvent& event = steps[i].event;
    // No widget routes the events, so each goes to its handler by type. The default branch serves
    // kMouseReleased, the one type in the table not named above it.
    switch (event.type()) {
      case T::kMouseEntered:
        button.OnMouseEntered(event);
        break;
      case T::kMouseExited:
        button.OnMouseExited(event);
        break;
      case T::kMousePressed:
        button.OnMousePressed(event);
        break;
      default:
        button.OnMouseReleased(event);
    }
    EXPECT_EQ(button.GetState(), steps[i].state);
    EXPECT_EQ(presses.types.size(), steps[i].presses);
  }
}

TEST(ButtonTest, KeysAndTheDisabledState) {
  Presses presses;
  Button button(presses.Callback());
  EXPECT_FALSE(button.OnKeyPressed(Key(ui::VKEY_ESCAPE)));
  EXPECT_TRUE(button.OnKeyPressed(Key(ui::VKEY_SPACE)));
  EXPECT_TRUE(button.OnKeyPressed(Key(ui::VKEY_RETURN)));
  button.SetEnabled(false);
  EXPECT_EQ(button.GetState(), Button::STATE_DISABLED);
  EXPECT_FALSE(button.OnKeyPressed(Key(ui::VKEY_SPACE)));
  // A disabled button refuses the mouse as well as the keyboard.
  EXPECT_FALSE(button.OnMousePressed(
      Mouse(ui::EventType::kMousePressed, 1, 1, ui::EF_LEFT_MOUSE_BUTTON)));
  button.SetEnabled(true);
  EXPECT_EQ(button.GetState(), Button::STATE_NORMAL);
  // Space and Return before the disabling make two; Escape and the attempts while disabled add
  // nothing.
  EXPECT_EQ(presses.types.size(), 2u);
}

TEST(ButtonTest, LabelButtonPadsAndCentresItsText) {
  LabelButton button(Button::PressedCallback(), u"Help");
  const gfx::FontList font_list;
  const int text_width = font_list.GetStringWidth(u"Help");
  // The preferred size is the measured text plus the padding on both sides, so it follows the
  // font.
  EXPECT_EQ(
      button.GetPreferredSize(),
      gfx::Size(text_width + 2 * LabelButton::kHorizontalPadding,
                font_list.GetHeight() + 2 * LabelButton::kVerticalPadding));
  // The 40 pixels beyond the text are split evenly, which puts the label at x = 20 for any font.
  button.SetBounds(0, 0, text_width + 40, 50);
  button.Layout();
  EXPECT_EQ(button.label()->x(), 20);
  EXPECT_EQ(button.label()->y(), (50 - font_list.GetHeight()) / 2);
  EXPECT_EQ(button.GetAccessibleName(), u"Help");
}

TEST(ButtonTest, MenuButtonRunsOnPressAndOnMenuKeys) {
  using T = ui::EventType;
  Presses presses;
  MenuButton button(presses.Callback(), u"File");
  button.SetBounds(0, 0, 40, 20);
  button.OnMousePressed(
      Mouse(T::kMousePressed, 3, 3, ui::EF_LEFT_MOUSE_BUTTON));
  button.OnMouseReleased(
      Mouse(T::kMouseReleased, 3, 3, ui::EF_LEFT_MOUSE_BUTTON));
  // A single entry of the press type: the release that followed did not fire again.
  EXPECT_EQ(presses.types, std::vector<T>{T::kMousePressed});
  EXPECT_TRUE(button.OnKeyPressed(Key(ui::VKEY_DOWN)));
  EXPECT_FALSE(button.OnKeyPressed(Key(ui::VKEY_LEFT)));
  button.SetEnabled(false);
  // Activation is refused when disabled and is not counted, so the total stays at 2: the mouse
  // press and the Down key.
  EXPECT_FALSE(button.Activate(Key(ui::VKEY_SPACE)));
  EXPECT_EQ(button.button_controller()->activations(), 2);
}

// Paints one diagonal line over its full size, which is easy to tell from the filled background.
class CrossButton : public Button {
 public:
  void PaintButtonContents(gfx::Canvas* canvas) override {
    canvas->DrawLine(gfx::Point(0, 0), gfx::Point(width(), height()),
                     0xFF000000);
  }
};

TEST(ButtonTest, ContentsPaintOverTheBackground) {
  CrossButton button;
  button.SetBounds(0, 0, 10, 10);
  button.SetBackground(CreateSolidBackground(0xFFABCDEF));
  gfx::Canvas canvas;
  button.Paint(&canvas);
  // The operations are listed in painting order, so the fill must come first and the line second.
  // The ASSERT guards the indexing below.
  ASSERT_EQ(canvas.operations().size(), 2u);
  EXPECT_EQ(canvas.operations()[0].kind,
            gfx::Canvas::Operation::Kind::kFillRect);
  EXPECT_EQ(canvas.operations()[1].to, gfx::Point(10, 10));
}

}  // namespace
}  // namespace views
