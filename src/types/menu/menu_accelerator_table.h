#ifndef SRC_TYPES_MENU_MENU_ACCELERATOR_TABLE_H_
#define SRC_TYPES_MENU_MENU_ACCELERATOR_TABLE_H_

#include <cstddef>
#include <map>

#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "src/types/menu/app_menu_model.h"

namespace vireo {

// The menu item an accelerator runs. The model is held weakly: the script
// may drop or change a menu after a window took its keys.
struct MenuAcceleratorEntry {
  size_t index = 0;
  base::WeakPtr<AppMenuModel> model;
};

// A window's keys of its menu, in the accelerator's order (key code, key
// state, modifier bits 0x7e). Lives on the UI thread.
using MenuAcceleratorTable = std::map<ui::Accelerator, MenuAcceleratorEntry>;

// Adds the keys of `model` and its submenus; a later item with an equal key
// replaces an earlier one, across submenus too.
void BuildMenuAcceleratorTable(MenuAcceleratorTable* table,
                               AppMenuModel* model);

// Runs the item of `accelerator` with its modifiers & 0x7e. False when there
// is none, it is disabled, its model is gone or no longer has that index.
bool TriggerMenuAcceleratorTable(const MenuAcceleratorTable& table,
                                 const ui::Accelerator& accelerator);

}  // namespace vireo

#endif  // SRC_TYPES_MENU_MENU_ACCELERATOR_TABLE_H_
