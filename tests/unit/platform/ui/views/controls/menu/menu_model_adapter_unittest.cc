/*
 * Builds menu views from a menu model through an adapter and checks which items appear, where
 * commands go and when closing is announced. A chosen command goes to the adapter, which finds the
 * model that holds it and runs it through that model's delegate. Recorder logs those delegate
 * calls in order, while RecordingAdapter records what reaches the adapter itself. The adapter's
 * closed notice is posted, so the task environment has to run before it can be seen.
 */
#include "platform/ui/views/controls/menu/menu_model_adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/test/task_environment.h"
#include "platform/ui/views/controls/menu/menu_item_view.h"
#include "platform/ui/views/controls/menu/menu_runner.h"

namespace views {
namespace {

// Records what the models tell their delegate.
class Recorder : public ui::SimpleMenuModel::Delegate {
 public:
  // Hides the one id that the fixture gives to its hidden item.
  bool IsCommandIdVisible(int command_id) const override {
    return command_id != 99;
  }
  void ExecuteCommand(int command_id, int flags) override {
    log.push_back("run " + std::to_string(command_id) + " " +
                  std::to_string(flags));
  }
  void OnMenuWillShow(ui::SimpleMenuModel*) override { log.push_back("show"); }
  void MenuClosed(ui::SimpleMenuModel*) override { log.push_back("close"); }
  std::vector<std::string> log;
};

// The adapter, and what reaches the delegate of the runner's menu.
class RecordingAdapter : public MenuModelAdapter {
 public:
  using MenuModelAdapter::MenuModelAdapter;
  // Counts the posted notice to the adapter, which is separate from the close entry that the
  // model's delegate logs.
  void OnMenuClosed(MenuItemView*) override { ++closed; }
  MenuItemView* GetSiblingMenu(MenuItemView*,
                               const gfx::Point& point,
                               MenuAnchorPosition*,
                               bool*,
                               MenuButton**) override {
    // Null means that there is no sibling menu to move to, so moving the pointer returns false.
    queries.push_back(point);
    return nullptr;
  }
  int closed = 0;
  std::vector<gfx::Point> queries;
};

// File: New (1), a hidden item (99), Recent > Clear (3).
class MenuModelAdapterTest : public testing::Test {
 protected:
  MenuModelAdapterTest() : root_(&recorder_), recent_(&recorder_) {
    recent_.InsertItemAt(0, 3, u"Clear");
    root_.InsertItemAt(0, 1, u"New");
    root_.InsertItemAt(1, 99, u"Hidden");
    root_.InsertSubMenuAt(2, 2, u"Recent", &recent_);
  }

  // Declared first, so it exists before the other members and outlives them.
  base::test::TaskEnvironment env_;
  // Both models point to the recorder, so it is declared before them and destroyed after them.
  Recorder recorder_;
  ui::SimpleMenuModel root_;
  ui::SimpleMenuModel recent_;
};

TEST_F(MenuModelAdapterTest, BuildsVisibleItemsAndRunsCommandsFromTheModel) {
  RecordingAdapter adapter(&root_);
  MenuItemView menu(&adapter);
  adapter.BuildMenu(&menu);
  // The hidden item gets no view, so the submenu sits at index 1 here although it is at 2 in the
  // model.
  ASSERT_EQ(menu.items().size(), 2u);
  EXPECT_EQ(menu.items()[1]->GetType(), MenuItemView::Type::kSubMenu);
  // The search descends into submenus: command 3 belongs to the nested model.
  EXPECT_EQ(menu.GetMenuItemByCommand(3)->title(), u"Clear");
  EXPECT_EQ(menu.GetMenuItemByCommand(3)->GetDelegate(), &adapter);
  EXPECT_EQ(adapter.GetLabel(3), u"Clear");
  adapter.ExecuteCommand(3, 0x6);
  // A command gone since the build runs nothing.
  recent_.Clear();
  adapter.ExecuteCommand(3, 0x6);
  // Labels are looked up in the model at the time of the call, so a removed command has an empty
  // one.
  EXPECT_EQ(adapter.GetLabel(3), u"");
  EXPECT_EQ(recorder_.log, std::vector<std::string>{"run 3 6"});
}

TEST_F(MenuModelAdapterTest, RunnerOfAnItemViewTellsItsDelegate) {
  RecordingAdapter adapter(&root_);
  auto menu = std::make_unique<MenuItemView>(&adapter);
  adapter.BuildMenu(menu.get());
  // The runner takes over the view, while the adapter stays with the test. It is declared earlier
  // and so outlives the runner, which still calls it.
  auto runner = std::make_unique<MenuRunner>(std::move(menu), 9);
  // No menu is running, so the adapter is not asked; the list below holds only the later point (5,
  // 6).
  EXPECT_FALSE(runner->MovePointerForTesting(gfx::Point(1, 2)));
  runner->RunMenuAt(nullptr, nullptr, gfx::Rect(1, 2, 3, 4),
                    MenuAnchorPosition::kTopRight, 2);
  EXPECT_FALSE(runner->MovePointerForTesting(gfx::Point(5, 6)));
  EXPECT_EQ(adapter.queries, std::vector<gfx::Point>{gfx::Point(5, 6)});
  EXPECT_FALSE(runner->SelectForTesting(2, 0));  // A submenu is no pick.
  EXPECT_TRUE(runner->SelectForTesting(1, 0x8));
  EXPECT_FALSE(runner->IsRunning());
  // The pick has ended the menu, but the notice still waits in the task queue.
  EXPECT_EQ(adapter.closed, 0);
  env_.RunUntilIdle();
  EXPECT_EQ(adapter.closed, 1);
  // The model hears of the closing before the command runs, so a command never starts while its
  // menu is still open.
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"show", "close", "run 1 8"}));

  // Destroyed while running: the menu ends without its closed notice.
  runner->RunMenuAt(nullptr, nullptr, gfx::Rect(), MenuAnchorPosition::kTopLeft,
                    1);
  runner.reset();
  env_.RunUntilIdle();
  // The count stays at 1 from the first run, although the model was told of the second closing.
  EXPECT_EQ(adapter.closed, 1);
  EXPECT_EQ(recorder_.log.back(), "close");
}

TEST_F(MenuModelAdapterTest, CommandSearchVisitsEachModelOnce) {
  // The root now contains itself. A search that did not remember visited models would never finish
  // looking for the absent id 42.
  root_.InsertSubMenuAt(3, 4, u"Self", &root_);
  ui::SimpleMenuModel* model = &root_;
  size_t index = 0;
  // Model and index are read and written: the search starts at the given model and leaves them at
  // the match.
  EXPECT_TRUE(
      ui::SimpleMenuModel::GetModelAndIndexForCommandId(3, &model, &index));
  EXPECT_EQ(model, &recent_);
  EXPECT_EQ(index, 0u);
  // The first search moved the pointer to the nested model, so it is set back to the root.
  model = &root_;
  EXPECT_FALSE(
      ui::SimpleMenuModel::GetModelAndIndexForCommandId(42, &model, &index));
  RecordingAdapter adapter(&root_);
  MenuItemView menu(&adapter);
  adapter.BuildMenu(&menu);  // Ends at its depth limit.
  // New, Recent and Self; the hidden item has no view.
  EXPECT_EQ(menu.items().size(), 3u);
}

}  // namespace
}  // namespace views
