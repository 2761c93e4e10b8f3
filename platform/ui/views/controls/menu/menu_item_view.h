#ifndef PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_ITEM_VIEW_H_
#define PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_ITEM_VIEW_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/view.h"

namespace views {

class MenuDelegate;

// One item of a menu as the runner shows it; the root item heads the menu
// and knows its delegate. Items of a submenu are the item's children.
// UI thread only.
class MenuItemView : public View {
 public:
  VIEWS_DECLARE_METADATA();

  enum class Type { kNormal, kSubMenu, kCheckbox, kRadio, kSeparator };

  // The root of a menu; `delegate` outlives it.
  explicit MenuItemView(MenuDelegate* delegate);
  ~MenuItemView() override;

  // Appends an item below this one, which becomes a submenu.
  MenuItemView* AppendMenuItem(int command_id,
                               const std::u16string& label,
                               Type type);
  // This item or the first one below it with `command_id`; null for none.
  MenuItemView* GetMenuItemByCommand(int command_id);

  MenuDelegate* GetDelegate() const;
  MenuItemView* GetParentMenuItem() const { return parent_menu_item_; }
  int GetCommand() const { return command_; }
  const std::u16string& title() const { return title_; }
  Type GetType() const { return type_; }
  bool HasSubmenu() const { return !items_.empty(); }
  const std::vector<MenuItemView*>& items() const { return items_; }

 private:
  MenuItemView(MenuItemView* parent,
               int command_id,
               const std::u16string& label,
               Type type);

  MenuDelegate* const delegate_;          // The root's; null below it.
  MenuItemView* const parent_menu_item_;  // Null for the root.
  const int command_;
  const std::u16string title_;
  const Type type_;
  std::vector<MenuItemView*> items_;  // Owned as children.
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_ITEM_VIEW_H_
