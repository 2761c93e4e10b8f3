/*
 * Sends keys to a widget's focus manager and checks how a pane of three views moves, keeps and
 * gives up the focus. The pane takes arrows, Home, End and Escape only while it has the pane
 * focus; before and after, the same keys go unhandled. The fixture builds a new widget for each
 * test and resets the window world afterwards. The last two tests use the same views for a view
 * tracker and for the handler that offers unhandled keys to the focus manager.
 */
#include "platform/ui/views/accessible_pane_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/events/event.h"
#include "platform/ui/views/controls/webview/unhandled_keyboard_event_handler.h"
#include "platform/ui/views/view_tracker.h"
#include "platform/ui/views/widget.h"
#include "platform/win/window_world.h"

namespace views {
namespace {

class ContentsDelegate : public WidgetDelegate {
 public:
  // The contents view is a member of the delegate, so the view tree must not delete it with its
  // other children.
  ContentsDelegate() { contents.set_owned_by_client(); }
  View* GetContentsView() override { return &contents; }
  View contents;
};

View* AddFocusable(View* parent) {
  // The parent takes ownership; the returned pointer is only for access and is valid as long as
  // the child lives.
  auto* view = parent->AddChildView(std::make_unique<View>());
  view->SetFocusBehavior(View::FocusBehavior::kAlways);
  return view;
}

// A pane of three focusable views beside one focusable view, in a widget.
class AccessiblePaneViewTest : public testing::Test {
 protected:
  AccessiblePaneViewTest() {
    Widget::InitParams params;
    params.delegate = &delegate_;
    params.bounds = gfx::Rect(0, 0, 200, 100);
    widget_.Init(params);
    outside_ = AddFocusable(&delegate_.contents);
    pane_ =
        delegate_.contents.AddChildView(std::make_unique<AccessiblePaneView>());
    // Bound by reference to the pointer, so that the loop fills the array itself.
    for (View*& item : items_) {
      item = AddFocusable(pane_);
    }
  }
  ~AccessiblePaneViewTest() override {
    // The widget closes while its window world still exists; the reset then keeps window state
    // from reaching the next test.
    widget_.CloseNow();
    win::ResetWindowWorldForTesting();
  }

  // OnKeyEvent returns true for a key that nobody took, so the negation makes Press true when the
  // key was consumed.
  bool Press(ui::KeyboardCode key, int flags = ui::EF_NONE) {
    return !focus_manager()->OnKeyEvent(
        ui::KeyEvent(ui::EventType::kKeyPressed, key, flags));
  }
  FocusManager* focus_manager() { return widget_.GetFocusManager(); }
  View* focused() { return focus_manager()->GetFocusedView(); }

  // Declared before the widget, which holds a pointer to it, so the delegate is destroyed after
  // the widget.
  ContentsDelegate delegate_;
  Widget widget_;
  View* outside_;
  AccessiblePaneView* pane_;
  View* items_[3];
};

TEST_F(AccessiblePaneViewTest, ArrowsWalkThePaneAndEscapeGivesTheFocusBack) {
  outside_->RequestFocus();
  // The pane does not have the pane focus yet, so the arrow is not taken.
  EXPECT_FALSE(Press(ui::VKEY_RIGHT));
  ASSERT_TRUE(pane_->SetPaneFocus(outside_));  // Outside: the first instead.
  EXPECT_EQ(focused(), items_[0]);
  // The steps build on each other, starting from the first item. Right from the last item wraps to
  // the first, and Left from the first wraps to the last.
  struct Step {
    ui::KeyboardCode key;
    View* focused;
  } steps[] = {
      {ui::VKEY_RIGHT, items_[1]}, {ui::VKEY_END, items_[2]},
      {ui::VKEY_RIGHT, items_[0]}, {ui::VKEY_LEFT, items_[2]},
      {ui::VKEY_HOME, items_[0]},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(Press(step.key));
    EXPECT_EQ(focused(), step.focused);
  }
  EXPECT_TRUE(Press(ui::VKEY_ESCAPE));
  EXPECT_FALSE(pane_->pane_has_focus());
  EXPECT_EQ(focused(), outside_);
  // Escape ended the pane focus, so a second one finds no taker.
  EXPECT_FALSE(Press(ui::VKEY_ESCAPE));
}

TEST_F(AccessiblePaneViewTest, FocusLeavingThePaneEndsThePaneFocus) {
  items_[1]->SetVisible(false);
  ASSERT_TRUE(pane_->SetPaneFocus(items_[2]));
  EXPECT_TRUE(Press(ui::VKEY_RIGHT));
  EXPECT_EQ(focused(), items_[0]);  // The hidden item is skipped.
  // Moving the focus between items keeps the pane focus; moving it to a view beside the pane ends
  // it and frees the arrow keys.
  items_[2]->RequestFocus();
  EXPECT_TRUE(pane_->pane_has_focus());
  outside_->RequestFocus();
  EXPECT_FALSE(pane_->pane_has_focus());
  EXPECT_FALSE(Press(ui::VKEY_LEFT));
}

TEST_F(AccessiblePaneViewTest, NothingFocusableOrHiddenRefusesThePaneFocus) {
  for (View* item : items_) {
    item->SetEnabled(false);
  }
  EXPECT_FALSE(pane_->SetPaneFocusAndFocusDefault());
  // With one item focusable again, only the hidden pane can be the cause of the second refusal.
  items_[0]->SetEnabled(true);
  pane_->SetVisible(false);
  EXPECT_FALSE(pane_->SetPaneFocusAndFocusDefault());
  EXPECT_FALSE(pane_->pane_has_focus());
}

TEST_F(AccessiblePaneViewTest, TrackerForgetsADeletedView) {
  ViewTracker tracker(items_[0]);
  EXPECT_EQ(tracker.view(), items_[0]);
  // The tracker does not own the view. The pointer in the array dangles from here on and must not
  // be used again.
  delete items_[0];
  EXPECT_EQ(tracker.view(), nullptr);
}

TEST_F(AccessiblePaneViewTest,
       UnhandledKeyTakenByAnAcceleratorSwallowsItsChar) {
  // With no view given the focus starts on the first item, so Right below moves to the second.
  ASSERT_TRUE(pane_->SetPaneFocus(nullptr));
  UnhandledKeyboardEventHandler handler;
  const auto key = [](ui::EventType type, ui::KeyboardCode code) {
    return ui::KeyEvent(type, code, ui::EF_NONE);
  };
  // Without a focus manager there is nobody to offer the key to.
  EXPECT_FALSE(handler.HandleKeyboardEvent(
      key(ui::EventType::kKeyPressed, ui::VKEY_RIGHT), nullptr));
  EXPECT_TRUE(handler.HandleKeyboardEvent(
      key(ui::EventType::kKeyPressed, ui::VKEY_RIGHT), focus_manager()));
  EXPECT_EQ(focused(), items_[1]);
  // The character that follows a consumed key press is swallowed, but just once: the identical one
  // after it passes through.
  EXPECT_TRUE(handler.HandleKeyboardEvent(
      ui::KeyEvent::Char(u'x', ui::VKEY_RIGHT, 0), focus_manager()));
  EXPECT_FALSE(handler.HandleKeyboardEvent(
      ui::KeyEvent::Char(u'x', ui::VKEY_RIGHT, 0), focus_manager()));
  EXPECT_FALSE(handler.HandleKeyboardEvent(
      key(ui::EventType::kKeyReleased, ui::VKEY_RIGHT), focus_manager()));
  EXPECT_FALSE(handler.HandleKeyboardEvent(
      key(ui::EventType::kKeyPressed, ui::VKEY_SPACE), focus_manager()));
}

}  // namespace
}  // namespace views
