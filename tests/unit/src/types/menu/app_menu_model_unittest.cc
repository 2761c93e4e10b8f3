/*
 * Checks the menu model and the accelerator table built from it. The model keeps its texts by
 * command id and puts questions about keys and flags to a command source, with fixed answers when
 * it has none. The table maps key presses to menu items and runs them through that same source, so
 * the fake source both steers the answers and records which command ran.
 */
#include "src/types/menu/app_menu_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/types/menu/menu_accelerator_table.h"

namespace vireo {
namespace {

// Answers as a menu's script would, from per-command maps, and records what
// ran.
class FakeCommandSource : public MenuCommandSource {
 public:
  bool IsCommandIdEnabled(int command_id) const override {
    return !disabled.contains(command_id);
  }
  bool GetAcceleratorForCommandIdWithParams(
      int command_id,
      bool use_default,
      ui::Accelerator* accelerator) const override {
    // Fails the test if a caller asks for anything but the default accelerators.
    EXPECT_TRUE(use_default);
    auto it = accelerators.find(command_id);
    if (it == accelerators.end()) {
      return false;
    }
    *accelerator = it->second;
    return true;
  }
  bool ShouldRegisterAcceleratorForCommandId(int command_id) const override {
    return !unregistered.contains(command_id);
  }
  bool IsCommandFlagSet(int command_id) const override {
    // Id 7 is the one command whose flag is off, so a test can tell this answer from the true a
    // model gives without a source.
    return command_id != 7;
  }
  void ExecuteCommand(int command_id, int event_flags) override {
    executed.push_back({command_id, event_flags});
  }

  std::map<int, ui::Accelerator> accelerators;
  std::map<int, bool> disabled;
  std::map<int, bool> unregistered;
  // Command id and event flags of each run, in order.
  std::vector<std::pair<int, int>> executed;
};

const ui::Accelerator kCtrlA(ui::VKEY_A, ui::EF_CONTROL_DOWN);
const ui::Accelerator kCtrlB(static_cast<ui::KeyboardCode>(0x42),
                             ui::EF_CONTROL_DOWN);

// Rows 0 and 2 share id 1, so the tooltip set through row 2 replaces the one set through row 0,
// and row 0 reads "second". Row 1 has id 2 and stays without a tooltip.
TEST(AppMenuModelTest, TextsFollowCommandIds) {
  AppMenuModel model(nullptr);
  model.InsertItemAt(0, 1, u"one");
  model.InsertItemAt(1, 2, u"two");
  model.InsertItemAt(2, 1, u"one again");
  model.SetToolTipAt(0, u"first");
  model.SetToolTipAt(2, u"second");
  model.SetAuxiliaryTextAAt(0, u"a");
  model.SetAuxiliaryTextBAt(1, u"b");
  EXPECT_EQ(u"second", model.GetToolTipAt(0));
  EXPECT_EQ(u"", model.GetToolTipAt(1));
  // The auxiliary text set on this row must not show up as its secondary label.
  EXPECT_EQ(u"", model.GetSecondaryLabelAt(0));
  model.SetSecondaryLabelAt(1, u"label");
  // Kept across a clear, for the next item with that id.
  model.Clear();
  model.InsertItemAt(0, 2, u"back");
  EXPECT_EQ(u"label", model.GetSecondaryLabelAt(0));
  EXPECT_EQ(u"", model.GetToolTipAt(0));
}

// Six calls with the ids 5, -3, 9 and 0 leave four entries. The text is 'a' + id + 3, so -3 gives
// "a" and 5 gives "i". Id 1 lies between stored ids and must read as empty, not as a neighbour's
// text.
TEST(AppMenuModelTest, CommandTextTableKeepsOneSortedEntryPerId) {
  CommandTextTable table;
  for (int id : {5, -3, 9, 5, 0, -3}) {
    table.Set(id, std::u16string(1, static_cast<char16_t>('a' + id + 3)));
  }
  EXPECT_EQ(4u, table.size());
  EXPECT_EQ(u"i", table.Get(5));
  EXPECT_EQ(u"a", table.Get(-3));
  EXPECT_EQ(u"", table.Get(1));
}

// The source answers the opposite of the model's own defaults in all three questions, so each
// expectation shows who answered. Without a source there is no accelerator, but registering and
// the flag are both true.
TEST(AppMenuModelTest, AnswersWithAndWithoutDelegate) {
  FakeCommandSource source;
  source.accelerators[7] = kCtrlA;
  source.unregistered[7] = true;
  AppMenuModel with(&source);
  AppMenuModel without(nullptr);
  for (AppMenuModel* model : {&with, &without}) {
    model->InsertItemAt(0, 7, u"seven");
  }
  ui::Accelerator accelerator;
  EXPECT_TRUE(with.GetAcceleratorAtWithParams(0, true, &accelerator));
  EXPECT_EQ(kCtrlA, accelerator);
  EXPECT_FALSE(with.ShouldRegisterAcceleratorAt(0));
  EXPECT_FALSE(with.IsCommandFlagSetAt(0));
  EXPECT_FALSE(without.GetAcceleratorAtWithParams(0, true, &accelerator));
  EXPECT_TRUE(without.ShouldRegisterAcceleratorAt(0));
  EXPECT_TRUE(without.IsCommandFlagSetAt(0));
}

class Watcher : public AppMenuModelObserver {
 public:
  Watcher(AppMenuModel* model, std::vector<std::string>* log, std::string name)
      : model_(model), log_(log), name_(std::move(name)) {}
  void OnMenuOpening() override { log_->push_back(name_ + " show"); }
  void OnMenuClosed() override {
    log_->push_back(name_ + " close");
    // Changes the model's observer list while the model is still walking it.
    if (leave_on_close) {
      model_->RemoveObserver(this);
    }
  }
  bool leave_on_close = false;

 private:
  AppMenuModel* model_;
  std::vector<std::string>* log_;
  std::string name_;
};

// The first watcher removes itself inside the first close. The second must still hear that close,
// and the next close reaches only the second.
TEST(AppMenuModelTest, ObserverLeavingDuringCloseLetsOthersHearIt) {
  AppMenuModel model(nullptr);
  std::vector<std::string> log;
  Watcher first(&model, &log, "first");
  Watcher second(&model, &log, "second");
  first.leave_on_close = true;
  model.AddObserver(&first);
  model.AddObserver(&second);
  model.OnWillShow();
  model.OnWillClose();
  model.OnWillClose();
  EXPECT_EQ(
      (std::vector<std::string>{"first show", "second show", "first close",
                                "second close", "second close"}),
      log);
  // The watchers are destroyed before the model, so none may stay registered.
  model.RemoveObserver(&second);
}

// A menu with items 1 (Ctrl+A), 2 (disabled, Ctrl+B), a submenu whose item
// 3 also has Ctrl+A, and item 4 without a registered key.
class MenuAcceleratorTableTest : public testing::Test {
 protected:
  // Both menus share one source, which is declared before them and so outlives them. The table is
  // built last, once the items and the submenu are in place.
  MenuAcceleratorTableTest() : model_(&source_), submenu_(&source_) {
    source_.accelerators = {{1, kCtrlA}, {2, kCtrlB}, {3, kCtrlA}};
    source_.accelerators[4] = ui::Accelerator(ui::VKEY_DELETE, 0);
    source_.disabled[2] = true;
    source_.unregistered[4] = true;
    model_.InsertItemAt(0, 1, u"one");
    model_.InsertItemAt(1, 2, u"two");
    submenu_.InsertItemAt(0, 3, u"three");
    model_.InsertSubMenuAt(2, 9, u"more", &submenu_);
    model_.InsertItemAt(3, 4, u"four");
    BuildMenuAcceleratorTable(&table_, &model_);
  }

  FakeCommandSource source_;
  AppMenuModel model_;
  AppMenuModel submenu_;
  MenuAcceleratorTable table_;
};

// Items 1 and 3 share Ctrl+A and the later one, inside the submenu, takes the key. The press must
// match in key, modifiers and pressed state; synthesized and caps lock bits are left out of both
// the match and the flags passed on.
TEST_F(MenuAcceleratorTableTest, TriggersLaterEqualKeyEnabledOnly) {
  struct Case {
    const char* name;
    ui::Accelerator pressed;
    bool triggers;
    int command_id;
    int flags;
  } const cases[] = {
      {"later submenu item wins", kCtrlA, true, 3, ui::EF_CONTROL_DOWN},
      {"outer flag bits are dropped",
       ui::Accelerator(
           u'a', ui::VKEY_A, ui::Accelerator::KeyState::kPressed,
           ui::EF_CONTROL_DOWN | ui::EF_IS_SYNTHESIZED | ui::EF_CAPS_LOCK_ON),
       true, 3, ui::EF_CONTROL_DOWN},
      {"disabled item", kCtrlB, false, 0, 0},
      {"key not registered", ui::Accelerator(ui::VKEY_DELETE, 0), false, 0, 0},
      {"released key",
       ui::Accelerator(std::nullopt, ui::VKEY_A,
                       ui::Accelerator::KeyState::kReleased,
                       ui::EF_CONTROL_DOWN),
       false, 0, 0},
  };
  // Ctrl+A and Ctrl+B. The disabled item still has its entry and is refused only when pressed,
  // while the unregistered Delete key is not entered.
  EXPECT_EQ(2u, table_.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_.executed.clear();
    EXPECT_EQ(c.triggers, TriggerMenuAcceleratorTable(table_, c.pressed));
    if (c.triggers) {
      EXPECT_EQ((std::vector<std::pair<int, int>>{{c.command_id, c.flags}}),
                source_.executed);
    } else {
      EXPECT_TRUE(source_.executed.empty());
    }
  }
}

TEST_F(MenuAcceleratorTableTest, ChangedOrGoneMenuAnswersFalse) {
  // The table's Ctrl+A entry belongs to the submenu item that is now gone. It must not fall back
  // to item 1, which has the same key.
  submenu_.Clear();
  EXPECT_FALSE(TriggerMenuAcceleratorTable(table_, kCtrlA));
  table_.clear();
  EXPECT_FALSE(TriggerMenuAcceleratorTable(table_, kCtrlA));
  {
    // The model dies at the end of this block while the table lives on. A press must notice that
    // instead of reaching into the destroyed menu.
    AppMenuModel gone(&source_);
    gone.InsertItemAt(0, 1, u"one");
    BuildMenuAcceleratorTable(&table_, &gone);
  }
  EXPECT_FALSE(TriggerMenuAcceleratorTable(table_, kCtrlA));
  EXPECT_TRUE(source_.executed.empty());
}

}  // namespace
}  // namespace vireo
