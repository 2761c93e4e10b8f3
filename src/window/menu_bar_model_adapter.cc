/*
 * Finds an item's accelerator by searching from the root menu, while the base class works on the
 * drop-down's own model.
 */
#include "src/window/menu_bar_model_adapter.h"

#include "src/types/menu/app_menu_model.h"

namespace vireo {

MenuBarModelAdapter::MenuBarModelAdapter(AppMenuModel* menu_model,
                                         AppMenuModel* root_model)
    : views::MenuModelAdapter(menu_model), root_model_(root_model) {}

MenuBarModelAdapter::~MenuBarModelAdapter() = default;

bool MenuBarModelAdapter::GetAccelerator(int id,
                                         ui::Accelerator* accelerator) const {
  // Serves as both input and output: the search starts at the root and leaves here the model that
  // holds the command, with `index` relative to that model.
  ui::SimpleMenuModel* model = root_model_;
  size_t index = 0;
  if (!ui::SimpleMenuModel::GetModelAndIndexForCommandId(id, &model, &index)) {
    return false;
  }
  // Every model below an application menu is one.
  return static_cast<AppMenuModel*>(model)->GetAcceleratorAtWithParams(
      index, true, accelerator);
}

}  // namespace vireo
