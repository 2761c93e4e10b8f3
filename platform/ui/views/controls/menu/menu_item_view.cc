/*
 * Builds a menu's item tree and searches it: AppendMenuItem grows it downwards,
 * GetMenuItemByCommand walks it depth first, and GetDelegate climbs back to the root.
 */
#include "platform/ui/views/controls/menu/menu_item_view.h"

namespace views {

VIEWS_DEFINE_METADATA(MenuItemView, View);

MenuItemView::MenuItemView(MenuDelegate* delegate)
    : delegate_(delegate),
      parent_menu_item_(nullptr),
      command_(0),
      type_(Type::kSubMenu) {}

MenuItemView::MenuItemView(MenuItemView* parent,
                           int command_id,
                           const std::u16string& label,
                           Type type)
    : delegate_(nullptr),
      parent_menu_item_(parent),
      command_(command_id),
      title_(label),
      type_(type) {}

MenuItemView::~MenuItemView() = default;

MenuItemView* MenuItemView::AppendMenuItem(int command_id,
                                           const std::u16string& label,
                                           Type type) {
  auto* item = new MenuItemView(this, command_id, label, type);
  // The child list owns the item; `items_` holds a plain pointer to it in menu order, so both must
  // be kept in step.
  AddChildView(item);
  items_.push_back(item);
  return item;
}

MenuItemView* MenuItemView::GetMenuItemByCommand(int command_id) {
  // The root is skipped because its `command_` is a filler 0: a search for id 0 would otherwise
  // return the menu itself.
  if (parent_menu_item_ && command_ == command_id) {
    return this;
  }
  for (MenuItemView* item : items_) {
    if (MenuItemView* found = item->GetMenuItemByCommand(command_id)) {
      return found;
    }
  }
  return nullptr;
}

MenuDelegate* MenuItemView::GetDelegate() const {
  // Items below the root hold a null delegate, so the answer comes from the top of the parent
  // chain.
  const MenuItemView* root = this;
  while (root->parent_menu_item_) {
    root = root->parent_menu_item_;
  }
  return root->delegate_;
}

}  // namespace views
