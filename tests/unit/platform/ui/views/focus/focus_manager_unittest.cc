/*
 * Checks how accelerators reach their targets and how keyboard focus follows views that are
 * removed or deleted. Each test gets a widget whose contents view belongs to the fixture, hangs
 * focusable views under it and works through the widget's focus manager. Targets and listeners are
 * passed in by raw pointer and append to a log the test reads back, so one comparison shows who
 * was called, who was left out and in what order.
 */
#include "platform/ui/views/focus/focus_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/events/event.h"
#include "platform/ui/views/widget.h"
#include "platform/win/window_world.h"

namespace views {
namespace {

// Windows key codes for letters equal the ASCII capitals, 'F' being 0x46.
constexpr ui::KeyboardCode kKeyF = static_cast<ui::KeyboardCode>(0x46);

class ContentsDelegate : public WidgetDelegate {
 public:
  // The view is a member, so a parent must not delete it when the widget's tree goes down.
  ContentsDelegate() { contents.set_owned_by_client(); }
  View* GetContentsView() override { return &contents; }
  View contents;
};

// A widget whose contents view the test owns.
class FocusManagerTest : public testing::Test {
 protected:
  FocusManagerTest() {
    Widget::InitParams params;
    params.delegate = &delegate_;
    params.bounds = gfx::Rect(0, 0, 200, 100);
    widget_.Init(params);
  }
  ~FocusManagerTest() override {
    // This body runs before the members are destroyed, so the window closes while its delegate and
    // the window world still stand.
    widget_.CloseNow();
    win::ResetWindowWorldForTesting();
  }

  // The contents view owns the result. A test that deletes it, or removes it from the contents
  // first, takes that ownership over.
  View* AddFocusable() {
    auto* view = delegate_.contents.AddChildView(std::make_unique<View>());
    view->SetFocusBehavior(View::FocusBehavior::kAlways);
    return view;
  }
  FocusManager* focus_manager() { return widget_.GetFocusManager(); }

  // Declared before the widget, so it is built first and destroyed last; the widget holds a
  // pointer to it from Init on.
  ContentsDelegate delegate_;
  Widget widget_;
};

// Records which target ran, answering as told.
class Target : public ui::AcceleratorTarget {
 public:
  // A target answering false lets the manager go on to the next one; true ends the search. The log
  // is borrowed and must outlive the target.
  Target(std::string name, std::vector<std::string>* log, bool handles = true)
      : name_(std::move(name)), log_(log), handles_(handles) {}
  bool AcceleratorPressed(const ui::Accelerator&) override {
    log_->push_back(name_);
    // Runs after the name is logged, so the call is on record even if the callback changes the
    // registrations.
    if (on_press) {
      on_press();
    }
    return handles_;
  }
  bool CanHandleAccelerators() const override { return can_handle; }
  bool can_handle = true;
  std::function<void()> on_press;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool handles_;
};

// All the targets that can run answer false, so the manager walks the whole list. The high one
// comes first though it was registered second, then the newer normal one, then the older.
// Registering normal_new twice gives one call, and idle is passed over: had it been asked, its
// true would have made the result true.
TEST_F(FocusManagerTest, TargetsByPriorityThenLatestFirst) {
  using Priority = FocusManager::AcceleratorPriority;
  const ui::Accelerator key(kKeyF, ui::EF_CONTROL_DOWN);
  std::vector<std::string> log;
  Target normal_old("normal-old", &log, false);
  Target normal_new("normal-new", &log, false);
  Target high("high", &log, false);
  Target idle("idle", &log);
  idle.can_handle = false;
  focus_manager()->RegisterAccelerator(key, Priority::kNormal, &normal_old);
  focus_manager()->RegisterAccelerator(key, Priority::kHigh, &high);
  focus_manager()->RegisterAccelerator(key, Priority::kNormal, &normal_new);
  focus_manager()->RegisterAccelerator(key, Priority::kNormal, &normal_new);
  focus_manager()->RegisterAccelerator(key, Priority::kHigh, &idle);

  EXPECT_FALSE(focus_manager()->ProcessAccelerator(key));
  EXPECT_EQ(log,
            (std::vector<std::string>{"high", "normal-new", "normal-old"}));

  // Key state and modifiers tell keys apart; a key event takes the route.
  log.clear();
  // OnKeyEvent answers true when no accelerator took the event. A release of Ctrl+F and a press of
  // Alt+F both differ from the registered Ctrl+F.
  EXPECT_TRUE(focus_manager()->OnKeyEvent(
      ui::KeyEvent(ui::EventType::kKeyReleased, kKeyF, ui::EF_CONTROL_DOWN)));
  EXPECT_TRUE(focus_manager()->OnKeyEvent(
      ui::KeyEvent(ui::EventType::kKeyPressed, kKeyF, ui::EF_ALT_DOWN)));
  EXPECT_TRUE(log.empty());
  // A character event has the same key code and modifiers as the registered key, yet must not set
  // it off a second time.
  EXPECT_TRUE(focus_manager()->OnKeyEvent(
      ui::KeyEvent::Char(u'f', kKeyF, ui::EF_CONTROL_DOWN)));
  EXPECT_TRUE(log.empty());
}

// Latest first puts first ahead of second, whose registration is gone by the time its turn comes.
// Second would have answered true, so the false result shows it was not called.
TEST_F(FocusManagerTest, TargetUnregisteredWhileProcessingIsSkipped) {
  using Priority = FocusManager::AcceleratorPriority;
  const ui::Accelerator key(ui::VKEY_ESCAPE, ui::EF_NONE);
  std::vector<std::string> log;
  Target first("first", &log, false);
  Target second("second", &log);
  first.on_press = [&] { focus_manager()->UnregisterAccelerators(&second); };
  focus_manager()->RegisterAccelerator(key, Priority::kNormal, &second);
  focus_manager()->RegisterAccelerator(key, Priority::kNormal, &first);
  EXPECT_FALSE(focus_manager()->ProcessAccelerator(key));
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  focus_manager()->UnregisterAccelerators(&first);
  EXPECT_FALSE(focus_manager()->IsAcceleratorRegistered(key));
}

class FocusLog : public FocusChangeListener {
 public:
  void OnDidChangeFocus(View* before, View* now) override {
    changes.push_back({before, now});
  }
  std::vector<std::pair<View*, View*>> changes;
};

// The four changes are none to a, a to none on removal, none to b, and b to none on deletion. The
// requests by the outside view and by the disabled b add no entry.
TEST_F(FocusManagerTest, FocusLeavesRemovedAndDeletedViews) {
  FocusLog listener;
  focus_manager()->AddFocusChangeListener(&listener);
  View* a = AddFocusable();
  View* b = AddFocusable();
  // Belongs to no widget, so its request cannot move this manager's focus.
  View outside;
  outside.SetFocusBehavior(View::FocusBehavior::kAlways);
  outside.RequestFocus();
  EXPECT_EQ(focus_manager()->GetFocusedView(), nullptr);
  a->RequestFocus();
  EXPECT_TRUE(a->HasFocus());
  b->SetEnabled(false);
  b->RequestFocus();
  EXPECT_TRUE(a->HasFocus());
  // Removal hands the view back to the test, which deletes it at the end.
  delegate_.contents.RemoveChildView(a);
  EXPECT_EQ(focus_manager()->GetFocusedView(), nullptr);
  b->SetEnabled(true);
  b->RequestFocus();
  delete b;
  EXPECT_EQ(focus_manager()->GetFocusedView(), nullptr);
  ASSERT_EQ(listener.changes.size(), 4u);
  // The cast makes the pair's second type View*, as in the log, instead of nullptr_t.
  EXPECT_EQ(listener.changes[1],
            std::make_pair(a, static_cast<View*>(nullptr)));
  focus_manager()->RemoveFocusChangeListener(&listener);
  delete a;
}

// Deleting the view must drop its registration too, or the manager would keep a target pointing at
// freed memory.
TEST_F(FocusManagerTest, ViewAcceleratorsGoWithTheView) {
  const ui::Accelerator key(ui::VKEY_A, ui::EF_ALT_DOWN);
  View* view = AddFocusable();
  view->AddAccelerator(key);
  EXPECT_TRUE(focus_manager()->IsAcceleratorRegistered(key));
  delete view;
  EXPECT_FALSE(focus_manager()->IsAcceleratorRegistered(key));
}

}  // namespace
}  // namespace views
