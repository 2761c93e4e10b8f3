#ifndef SRC_WINDOW_MENU_BAR_MENU_DELEGATE_H_
#define SRC_WINDOW_MENU_BAR_MENU_DELEGATE_H_

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/ui/views/controls/menu/menu_delegate.h"
#include "platform/ui/views/view_tracker.h"

namespace views {
class MenuRunner;
}  // namespace views

namespace vireo {

class AppMenuModel;
class MenuBar;
class MenuBarButton;
class MenuBarModelAdapter;

// The delegate of one drop-down menu of a menu bar: runs the menu under
// its button, forwards the menu's queries to its model adapter, and when
// the pointer moves onto another button closes this menu so that the
// other one opens. It deletes itself when its menu has closed. UI thread
// only.
class MenuBarMenuDelegate : public views::MenuDelegate {
 public:
  // Hears what the user does with the menu.
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnBeforeExecuteCommand() {}
    virtual void OnMenuClosed() {}
  };

  // `menu_bar` outlives the delegate, or deletes it first.
  explicit MenuBarMenuDelegate(MenuBar* menu_bar);
  ~MenuBarMenuDelegate() override;

  // `model` (a submenu of `root_model`) and `button` outlive the menu.
  // `source_type` is the toolkit's menu source (keyboard or mouse).
  void RunMenu(AppMenuModel* model,
               AppMenuModel* root_model,
               MenuBarButton* button,
               int32_t source_type);

  // Registering an observer twice is a fatal error.
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

  int item_id() const { return item_id_; }
  bool opened_from_keyboard() const { return opened_from_keyboard_; }
  base::WeakPtr<MenuBarMenuDelegate> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

  // views::MenuDelegate:
  std::u16string GetLabel(int id) const override;
  bool IsCommandEnabled(int id) const override;
  bool IsCommandVisible(int id) const override;
  bool IsItemChecked(int id) const override;
  bool GetAccelerator(int id, ui::Accelerator* accelerator) const override;
  bool IsTriggerableEvent(views::MenuItemView* menu,
                          const ui::Event& event) override;
  bool ShouldExecuteCommandWithoutClosingMenu(int id,
                                              const ui::Event& event) override;
  int GetMaxWidthForMenu(views::MenuItemView* menu) override;
  void WillShowMenu(views::MenuItemView* menu) override;
  void WillHideMenu(views::MenuItemView* menu) override;
  void ExecuteCommand(int id) override;
  void ExecuteCommand(int id, int event_flags) override;
  void OnMenuClosed(views::MenuItemView* menu) override;
  views::MenuItemView* GetSiblingMenu(views::MenuItemView* menu,
                                      const gfx::Point& screen_point,
                                      views::MenuAnchorPosition* anchor,
                                      bool* has_mnemonics,
                                      views::MenuButton** button) override;

 private:
  void CancelMenu();

  MenuBar* const menu_bar_;  // Outlives this, or deletes it.
  int item_id_ = -1;
  std::unique_ptr<MenuBarModelAdapter> model_adapter_;
  std::unique_ptr<views::MenuRunner> menu_runner_;
  // The button whose menu opens when this one has closed.
  views::ViewTracker pending_button_;
  bool opened_from_keyboard_ = false;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<MenuBarMenuDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_MENU_BAR_MENU_DELEGATE_H_
