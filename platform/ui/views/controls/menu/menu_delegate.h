#ifndef PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_DELEGATE_H_
#define PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_DELEGATE_H_

#include <string>

#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/gfx/geometry/point.h"

namespace ui {
class Event;
}  // namespace ui

namespace views {

class MenuButton;
class MenuItemView;
enum class MenuAnchorPosition;

// Answers a running menu's questions and hears what the user does with it.
// Every query has a neutral default. Implementations outlive the menu they
// serve.
class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;

  virtual std::u16string GetLabel(int /*id*/) const { return {}; }
  virtual bool IsCommandEnabled(int /*id*/) const { return true; }
  virtual bool IsCommandVisible(int /*id*/) const { return true; }
  virtual bool IsItemChecked(int /*id*/) const { return false; }
  virtual bool GetAccelerator(int /*id*/,
                              ui::Accelerator* /*accelerator*/) const {
    return false;
  }
  virtual bool IsTriggerableEvent(MenuItemView* /*menu*/,
                                  const ui::Event& /*event*/) {
    return true;
  }
  virtual bool ShouldExecuteCommandWithoutClosingMenu(
      int /*id*/,
      const ui::Event& /*event*/) {
    return false;
  }
  virtual int GetMaxWidthForMenu(MenuItemView* /*menu*/) { return 800; }
  virtual void WillShowMenu(MenuItemView* /*menu*/) {}
  virtual void WillHideMenu(MenuItemView* /*menu*/) {}

  // The user picked `id`, without or with the event's flags.
  virtual void ExecuteCommand(int /*id*/) {}
  virtual void ExecuteCommand(int id, int /*event_flags*/) {
    ExecuteCommand(id);
  }
  // The menu `menu` heads has closed; the last notice of a run.
  virtual void OnMenuClosed(MenuItemView* /*menu*/) {}

  // The pointer is at `screen_point` outside the open menu: the menu to
  // switch to there, or null to stay. `button` names the button that
  // would own the new menu.
  virtual MenuItemView* GetSiblingMenu(MenuItemView* /*menu*/,
                                       const gfx::Point& /*screen_point*/,
                                       MenuAnchorPosition* /*anchor*/,
                                       bool* /*has_mnemonics*/,
                                       MenuButton** /*button*/) {
    return nullptr;
  }
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_DELEGATE_H_
