/*
 * Keeps the open or closed state of a menu and sends its notices, for either a model or an item
 * tree with a delegate; a set `menu_` picks the second. RunMenuAt marks the menu running, observes
 * the parent widget and gives the show notice. Cancel, also reached when the parent closes, goes
 * through EndMenu and then posts the closed notice, which therefore arrives after the caller has
 * returned. The destructor uses EndMenu alone.
 */
#include "platform/ui/views/controls/menu/menu_runner.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/views/controls/menu/menu_delegate.h"
#include "platform/ui/views/controls/menu/menu_item_view.h"

namespace views {
namespace {

std::vector<MenuRunner*>& AllRunners() {
  // NoDestructor keeps the list alive through process exit, so a runner destroyed late can still
  // take itself out. Appending at construction keeps it oldest first.
  static base::NoDestructor<std::vector<MenuRunner*>> runners;
  return *runners;
}

}  // namespace

MenuRunner::MenuRunner(ui::SimpleMenuModel* model,
                       int32_t run_types,
                       base::RepeatingClosure on_menu_closed)
    : model_(model),
      run_types_(run_types),
      on_menu_closed_(std::move(on_menu_closed)) {
  AllRunners().push_back(this);
}

MenuRunner::MenuRunner(std::unique_ptr<MenuItemView> menu, int32_t run_types)
    : menu_(std::move(menu)), run_types_(run_types) {
  AllRunners().push_back(this);
}

MenuRunner::~MenuRunner() {
  std::erase(AllRunners(), this);
  if (running_) {
    on_menu_closed_.Reset();
    EndMenu();
  }
}

void MenuRunner::RunMenuAt(Widget* parent,
                           MenuButtonController* /*button_controller*/,
                           const gfx::Rect& anchor,
                           MenuAnchorPosition position,
                           int32_t source_type) {
  // A second run while the menu is open changes nothing and leaves no record.
  if (running_) {
    return;
  }
  runs_.push_back({parent, anchor, position, run_types_, source_type});
  base::PlatformJournal::Record("menu.run(" + std::to_string(anchor.x()) + "," +
                                std::to_string(anchor.y()) + "," +
                                std::to_string(run_types_) + ")");
  // The state and the observer are set before the show notice, so a Cancel made from inside that
  // notice finds a running menu to end.
  running_ = true;
  parent_ = parent;
  if (parent_) {
    parent_->AddObserver(this);
  }
  if (menu_) {
    menu_->GetDelegate()->WillShowMenu(menu_.get());
  } else {
    model_->OnWillShow();
  }
}

void MenuRunner::Cancel() {
  if (!running_) {
    return;
  }
  EndMenu();
  PostClosedNotice();
}

void MenuRunner::PostClosedNotice() {
  if (menu_) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](base::WeakPtr<MenuRunner> runner) {
                         // The weak pointer drops the notice when the runner has gone, and the
                         // second test drops it when the menu was opened again before the task
                         // ran.
                         if (runner && !runner->running_) {
                           MenuItemView* menu = runner->menu_.get();
                           menu->GetDelegate()->OnMenuClosed(menu);
                         }
                       },
                       weak_factory_.GetWeakPtr()));
    return;
  }
  if (on_menu_closed_) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](base::RepeatingClosure closed) { closed.Run(); },
                       on_menu_closed_));
  }
}

void MenuRunner::OnWidgetClosing(Widget* widget) {
  if (widget == parent_) {
    Cancel();
  }
}

void MenuRunner::EndMenu() {
  // Cleared before the hide notice, so a Cancel made from inside that notice returns at once
  // instead of ending the menu twice.
  running_ = false;
  if (parent_) {
    parent_->RemoveObserver(this);
    parent_ = nullptr;
  }
  if (menu_) {
    menu_->GetDelegate()->WillHideMenu(menu_.get());
  } else {
    model_->OnWillClose();
  }
}

#if defined(VIREO_TESTING)
// static
std::vector<MenuRunner*> MenuRunner::AllForTesting() {
  return AllRunners();
}

bool MenuRunner::SelectForTesting(int command_id, int event_flags) {
  if (menu_) {
    MenuItemView* item = menu_->GetMenuItemByCommand(command_id);
    // An item with children opens a submenu and is no command to pick.
    if (!running_ || !item || item->HasSubmenu()) {
      return false;
    }
    MenuDelegate* delegate = menu_->GetDelegate();
    Cancel();
    // The closed notice is posted: the delegate is still here.
    delegate->ExecuteCommand(command_id, event_flags);
    return true;
  }
  const int index = model_->GetIndexOfCommandId(command_id);
  if (!running_ || index < 0) {
    return false;
  }
  base::WeakPtr<MenuRunner> self = weak_factory_.GetWeakPtr();
  // Model and index are taken while the menu is open. Cancel runs the model's close notice, which
  // may change the items, so the index is compared with the count again before use.
  ui::SimpleMenuModel* model = model_;
  Cancel();
  // The closed notice may have destroyed nothing yet: it is posted.
  if (self && static_cast<size_t>(index) < model->GetItemCount()) {
    model->ActivatedAt(index, event_flags);
  }
  return true;
}

bool MenuRunner::MovePointerForTesting(const gfx::Point& screen_point) {
  if (!menu_ || !running_) {
    return false;
  }
  MenuAnchorPosition anchor = MenuAnchorPosition::kTopLeft;
  bool has_mnemonics = false;
  MenuButton* button = nullptr;
  // Whether a menu came back is the whole answer; the anchor, mnemonics and button the delegate
  // fills in are dropped.
  return menu_->GetDelegate()->GetSiblingMenu(menu_.get(), screen_point,
                                              &anchor, &has_mnemonics,
                                              &button) != nullptr;
}
#endif

}  // namespace views
