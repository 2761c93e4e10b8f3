#ifndef SRC_WINDOW_MENU_BAR_MODEL_ADAPTER_H_
#define SRC_WINDOW_MENU_BAR_MODEL_ADAPTER_H_

#include "platform/ui/views/controls/menu/menu_model_adapter.h"

namespace vireo {

class AppMenuModel;

// Shows one drop-down menu of a menu bar; accelerators come from the
// menu's root model, with the application's default accelerators allowed.
// Owned by the drop-down's delegate; UI thread only.
class MenuBarModelAdapter : public views::MenuModelAdapter {
 public:
  // Both models outlive the adapter.
  MenuBarModelAdapter(AppMenuModel* menu_model, AppMenuModel* root_model);
  ~MenuBarModelAdapter() override;

  // views::MenuModelAdapter:
  bool GetAccelerator(int id, ui::Accelerator* accelerator) const override;

 private:
  AppMenuModel* const root_model_;  // Outlives this.
};

}  // namespace vireo

#endif  // SRC_WINDOW_MENU_BAR_MODEL_ADAPTER_H_
