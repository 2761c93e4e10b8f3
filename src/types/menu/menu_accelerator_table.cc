#include "src/types/menu/menu_accelerator_table.h"

namespace vireo {

void BuildMenuAcceleratorTable(MenuAcceleratorTable* table,
                               AppMenuModel* model) {
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    if (model->GetTypeAt(i) == ui::SimpleMenuModel::TYPE_SUBMENU) {
      BuildMenuAcceleratorTable(table, model->GetSubmenuModelAt(i));
      continue;
    }
    // The script's answers may change the menu; stop at its new end.
    ui::Accelerator accelerator;
    if (model->ShouldRegisterAcceleratorAt(i) && i < model->GetItemCount() &&
        model->GetAcceleratorAtWithParams(i, true, &accelerator)) {
      (*table)[accelerator] = {i, model->GetWeakPtr()};
    }
  }
}

bool TriggerMenuAcceleratorTable(const MenuAcceleratorTable& table,
                                 const ui::Accelerator& accelerator) {
  auto it = table.find(accelerator);
  if (it == table.end()) {
    return false;
  }
  AppMenuModel* model = it->second.model.get();
  const size_t index = it->second.index;
  if (!model || index >= model->GetItemCount() || !model->IsEnabledAt(index)) {
    return false;
  }
  // The enabled answer ran script, which may have emptied the menu.
  if (index >= model->GetItemCount()) {
    return false;
  }
  model->ActivatedAt(
      index, accelerator.modifiers() & ui::Accelerator::kInterestingModifiers);
  return true;
}

}  // namespace vireo
