/*
 * Runs one drop-down menu and arranges the switch to a neighbouring one. RunMenu creates the model
 * adapter that answers the toolkit's queries, so it has to come before any of them. While the menu
 * is open, GetSiblingMenu remembers another button under the pointer and posts a cancel. The
 * closing menu then ends in OnMenuClosed, which passes that button to the menu bar to be pressed.
 */
#include "src/window/menu_bar_menu_delegate.h"

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/base/ui_base_types.h"
#include "platform/ui/views/controls/button/menu_button_controller.h"
#include "platform/ui/views/controls/menu/menu_item_view.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "src/types/menu/app_menu_model.h"
#include "src/window/menu_bar.h"
#include "src/window/menu_bar_button.h"
#include "src/window/menu_bar_model_adapter.h"

namespace vireo {
namespace {

// Mnemonics shown, and run as a context menu: below its anchor.
constexpr int32_t kMenuRunTypes =
    views::MenuRunner::HAS_MNEMONICS | views::MenuRunner::CONTEXT_MENU;

}  // namespace

MenuBarMenuDelegate::MenuBarMenuDelegate(MenuBar* menu_bar)
    : menu_bar_(menu_bar) {}

// Members are destroyed in reverse order of declaration, so the runner goes while the model
// adapter its menu queries still exists.
MenuBarMenuDelegate::~MenuBarMenuDelegate() = default;

void MenuBarMenuDelegate::RunMenu(AppMenuModel* model,
                                  AppMenuModel* root_model,
                                  MenuBarButton* button,
                                  int32_t source_type) {
  const gfx::Rect screen = button->GetBoundsInScreen();
  // The anchor is one pixel shorter than the button: for a button 24 high at y 100 it ends at 123,
  // so a menu placed below it overlaps the button's last row.
  const gfx::Rect anchor(screen.x(), screen.y(), button->width(),
                         button->height() - 1);
  if (source_type == ui::MENU_SOURCE_KEYBOARD) {
    opened_from_keyboard_ = true;
  }
  // GetSiblingMenu compares against this ID to tell the menu's own button from the others.
  item_id_ = button->GetID();
  model_adapter_ = std::make_unique<MenuBarModelAdapter>(model, root_model);
  auto menu = std::make_unique<views::MenuItemView>(this);
  model_adapter_->BuildMenu(menu.get());
  menu_runner_ =
      std::make_unique<views::MenuRunner>(std::move(menu), kMenuRunTypes);
  views::Widget* widget = button->GetWidget();
  menu_runner_->RunMenuAt(widget, button->button_controller(), anchor,
                          views::MenuAnchorPosition::kTopRight, source_type);
}

void MenuBarMenuDelegate::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void MenuBarMenuDelegate::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

std::u16string MenuBarMenuDelegate::GetLabel(int id) const {
  return model_adapter_->GetLabel(id);
}

bool MenuBarMenuDelegate::IsCommandEnabled(int id) const {
  return model_adapter_->IsCommandEnabled(id);
}

bool MenuBarMenuDelegate::IsCommandVisible(int id) const {
  return model_adapter_->IsCommandVisible(id);
}

bool MenuBarMenuDelegate::IsItemChecked(int id) const {
  return model_adapter_->IsItemChecked(id);
}

bool MenuBarMenuDelegate::GetAccelerator(int id,
                                         ui::Accelerator* accelerator) const {
  return model_adapter_->GetAccelerator(id, accelerator);
}

bool MenuBarMenuDelegate::IsTriggerableEvent(views::MenuItemView* menu,
                                             const ui::Event& event) {
  return model_adapter_->IsTriggerableEvent(menu, event);
}

bool MenuBarMenuDelegate::ShouldExecuteCommandWithoutClosingMenu(
    int id,
    const ui::Event& event) {
  return model_adapter_->ShouldExecuteCommandWithoutClosingMenu(id, event);
}

int MenuBarMenuDelegate::GetMaxWidthForMenu(views::MenuItemView* menu) {
  return model_adapter_->GetMaxWidthForMenu(menu);
}

void MenuBarMenuDelegate::WillShowMenu(views::MenuItemView* menu) {
  model_adapter_->WillShowMenu(menu);
}

void MenuBarMenuDelegate::WillHideMenu(views::MenuItemView* menu) {
  model_adapter_->WillHideMenu(menu);
}

void MenuBarMenuDelegate::ExecuteCommand(int id) {
  // Observers hear of the command first, which lets the menu bar give up the focus before the
  // model acts.
  for (Observer& observer : observers_) {
    observer.OnBeforeExecuteCommand();
  }
  model_adapter_->ExecuteCommand(id);
}

void MenuBarMenuDelegate::ExecuteCommand(int id, int event_flags) {
  for (Observer& observer : observers_) {
    observer.OnBeforeExecuteCommand();
  }
  model_adapter_->ExecuteCommand(id, event_flags);
}

void MenuBarMenuDelegate::OnMenuClosed(views::MenuItemView* /*menu*/) {
  // Observers must be told before the menu bar is called, because that call destroys this delegate
  // and its observer list.
  for (Observer& observer : observers_) {
    observer.OnMenuClosed();
  }
  // The tracker yields null if the button was deleted in the meantime, for instance by
  // MenuBar::SetMenu, and then no other menu opens.
  auto* pending = static_cast<MenuBarButton*>(pending_button_.view());
  pending_button_.SetView(nullptr);
  // Deletes this delegate: the last use of it.
  menu_bar_->OnMenuDelegateDone(this, pending);
}

views::MenuItemView* MenuBarMenuDelegate::GetSiblingMenu(
    views::MenuItemView* /*menu*/,
    const gfx::Point& screen_point,
    views::MenuAnchorPosition* /*anchor*/,
    bool* /*has_mnemonics*/,
    views::MenuButton** /*button*/) {
  AppMenuModel* model = nullptr;
  MenuBarButton* button = nullptr;
  // Over the menu's own button, a plain item or no button at all, an earlier pending choice is
  // left as it is.
  if (menu_bar_->GetMenuButtonFromScreenPoint(screen_point, &model, &button) &&
      button->GetID() != item_id_) {
    // Only the first choice posts a cancel. If the pointer moves on to a third button before the
    // task runs, the target is merely replaced, so the last button wins.
    const bool was_pending = pending_button_.view() != nullptr;
    pending_button_.SetView(button);
    if (!was_pending) {
      // The cancel is posted because the toolkit is still in the middle of a call for the menu
      // that would be closed. The weak pointer drops the task if the delegate is deleted first.
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&MenuBarMenuDelegate::CancelMenu,
                                    weak_factory_.GetWeakPtr()));
    }
  }
  // The toolkit closes this menu instead of switching itself.
  return nullptr;
}

void MenuBarMenuDelegate::CancelMenu() {
  // Cancelling can lead to OnMenuClosed and so to the deletion of this delegate; no member may be
  // used after it.
  menu_runner_->Cancel();
}

}  // namespace vireo
