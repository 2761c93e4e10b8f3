/*
 * Ends a one-item menu in three ways, by cancelling, by picking and by destroying its runner, and
 * compares what is reported. The model's delegate hears of the opening and closing in each case,
 * whereas the closed callback comes only when the runner survives. That callback is posted, so its
 * count is checked both before and after the task environment runs.
 */
#include "platform/ui/views/controls/menu/menu_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"

namespace views {
namespace {

// Records what the menu model tells its delegate.
class Recorder : public ui::SimpleMenuModel::Delegate {
 public:
  void ExecuteCommand(int command_id, int flags) override {
    log.push_back("run " + std::to_string(command_id) + " " +
                  std::to_string(flags));
  }
  void OnMenuWillShow(ui::SimpleMenuModel*) override { log.push_back("show"); }
  void MenuClosed(ui::SimpleMenuModel*) override { log.push_back("close"); }
  std::vector<std::string> log;
};

class MenuRunnerTest : public testing::Test {
 protected:
  MenuRunnerTest() : model_(&recorder_) { model_.InsertItemAt(0, 7, u"x"); }

  // The runner points to the fixture's model and its callback to the fixture's counter, so it must
  // not outlive the fixture.
  std::unique_ptr<MenuRunner> MakeRunner() {
    return std::make_unique<MenuRunner>(
        &model_, 9,
        base::BindRepeating([](int* count) { ++*count; }, &closed_));
  }

  base::test::TaskEnvironment env_;
  Recorder recorder_;
  ui::SimpleMenuModel model_;
  int closed_ = 0;
};

TEST_F(MenuRunnerTest, EndsPostTheClosedCallbackButDestructionDoesNot) {
  struct Case {
    const char* name;
    bool pick;
    bool destroy;
    // A pick is logged after the close, as "run", the command id and the event flags: "run 7 2".
    std::vector<std::string> log;
    int closed;
  } const cases[] = {
      {"cancel", false, false, {"show", "close"}, 1},
      {"pick", true, false, {"show", "close", "run 7 2"}, 1},
      {"destroyed while running", false, true, {"show", "close"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder and the counter are shared by the cases, so both start afresh.
    recorder_.log.clear();
    closed_ = 0;
    std::unique_ptr<MenuRunner> runner = MakeRunner();
    runner->RunMenuAt(nullptr, nullptr, gfx::Rect(1, 2, 0, 0),
                      MenuAnchorPosition::kTopLeft, 1);
    EXPECT_TRUE(runner->IsRunning());
    if (c.destroy) {
      // The menu is still running here, so the destructor has to end it.
      runner.reset();
    } else if (c.pick) {
      EXPECT_TRUE(runner->SelectForTesting(7, 2));
    } else {
      runner->Cancel();
    }
    // Posted, never inside the call that ended the menu.
    EXPECT_EQ(0, closed_);
    // In the destroyed case this shows that no late callback arrives for a runner that is gone.
    env_.RunUntilIdle();
    EXPECT_EQ(c.log, recorder_.log);
    EXPECT_EQ(c.closed, closed_);
  }
}

}  // namespace
}  // namespace views
