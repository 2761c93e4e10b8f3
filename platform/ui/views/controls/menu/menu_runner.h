#ifndef PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_RUNNER_H_
#define PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_RUNNER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/base/models/simple_menu_model.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/views/widget.h"

namespace views {

class MenuButtonController;
class MenuItemView;

enum class MenuAnchorPosition {
  kTopLeft = 0,
  kTopRight = 1,
  kBottomCenter = 2,
};

// Shows a menu model over a widget. On this machine nothing is drawn: a run
// is journaled, the model hears it will show, and the menu stays open until
// `Cancel`, the parent widget closing, a test control's pick or dismissal,
// or the runner's destruction. Every end but destruction tells the model
// the menu will close and posts the closed callback; destroying a running
// runner ends the menu with the callback unrun. UI thread only.
class MenuRunner : public WidgetObserver {
 public:
  enum RunTypes {
    HAS_MNEMONICS = 1 << 0,
    IS_NESTED = 1 << 1,
    FOR_DROP = 1 << 2,
    CONTEXT_MENU = 1 << 3,
  };

  // What a run was asked, for tests.
  struct RunRecord {
    Widget* parent;
    gfx::Rect anchor;
    MenuAnchorPosition position;
    int32_t run_types;
    int32_t source_type;
  };

  // `model` must outlive the runner.
  MenuRunner(ui::SimpleMenuModel* model,
             int32_t run_types,
             base::RepeatingClosure on_menu_closed);
  // Runs the menu `menu` heads, owned by the runner, telling its delegate:
  // will show, will hide, a pick, and the posted closed notice (after which
  // the runner is not touched, so the delegate may delete it there).
  MenuRunner(std::unique_ptr<MenuItemView> menu, int32_t run_types);
  MenuRunner(const MenuRunner&) = delete;
  MenuRunner& operator=(const MenuRunner&) = delete;
  ~MenuRunner() override;

  // `parent` may be null; `button_controller` is not used here.
  void RunMenuAt(Widget* parent,
                 MenuButtonController* button_controller,
                 const gfx::Rect& anchor,
                 MenuAnchorPosition position,
                 int32_t source_type);
  bool IsRunning() const { return running_; }
  void Cancel();

  // WidgetObserver:
  void OnWidgetClosing(Widget* widget) override;

#if defined(VIREO_TESTING)
  // Every runner now alive, oldest first.
  static std::vector<MenuRunner*> AllForTesting();
  const std::vector<RunRecord>& runs_for_testing() const {
    return runs_;
  }
  // The user picks the first item with `command_id`: the menu ends, then the
  // item is activated with `event_flags`. False when not running or no item
  // has the id.
  bool SelectForTesting(int command_id, int event_flags);
  // The user dismisses the menu.
  void DismissForTesting() {
    Cancel();
  }
  // The pointer moves to `screen_point` outside the menu: whether the
  // delegate named a menu to switch to. False for a model's menu.
  bool MovePointerForTesting(const gfx::Point& screen_point);
  MenuItemView* menu_for_testing() const {
    return menu_.get();
  }
#endif

 private:
  void EndMenu();

  void PostClosedNotice();

  ui::SimpleMenuModel* model_ = nullptr;  // Outlives this; or null.
  std::unique_ptr<MenuItemView> menu_;    // Or null.
  const int32_t run_types_;
  base::RepeatingClosure on_menu_closed_;
  bool running_ = false;
  Widget* parent_ = nullptr;  // Observed while running.
  std::vector<RunRecord> runs_;
  base::WeakPtrFactory<MenuRunner> weak_factory_{this};
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_RUNNER_H_
