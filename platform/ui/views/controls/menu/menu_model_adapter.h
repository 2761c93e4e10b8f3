#ifndef PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_MODEL_ADAPTER_H_
#define PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_MODEL_ADAPTER_H_

#include "platform/ui/base/models/simple_menu_model.h"
#include "platform/ui/views/controls/menu/menu_delegate.h"

namespace views {

class MenuItemView;

// Shows a menu model through the menu delegate interface: builds the item
// views of the model's visible items (submenus as they are) and answers and
// runs each command from the model. A command is looked up again on every
// call, so a model changed meanwhile answers neutrally instead of with a
// stale item. UI thread only.
class MenuModelAdapter : public MenuDelegate {
 public:
  // `menu_model` outlives the adapter.
  explicit MenuModelAdapter(ui::SimpleMenuModel* menu_model);
  ~MenuModelAdapter() override;

  // Appends the model's items below `menu`.
  void BuildMenu(MenuItemView* menu);
  ui::SimpleMenuModel* menu_model() const { return menu_model_; }

  // MenuDelegate:
  std::u16string GetLabel(int id) const override;
  bool IsCommandEnabled(int id) const override;
  bool IsCommandVisible(int id) const override;
  bool IsItemChecked(int id) const override;
  bool GetAccelerator(int id, ui::Accelerator* accelerator) const override;
  void WillShowMenu(MenuItemView* menu) override;
  void WillHideMenu(MenuItemView* menu) override;
  void ExecuteCommand(int id) override;
  void ExecuteCommand(int id, int event_flags) override;

 protected:
  // The model and index of `id`, searched from the adapter's model.
  bool Find(int id, ui::SimpleMenuModel** model, size_t* index) const;

 private:
  void AppendItems(MenuItemView* menu, ui::SimpleMenuModel* model, int depth);

  ui::SimpleMenuModel* const menu_model_;  // Outlives this.
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_MENU_MENU_MODEL_ADAPTER_H_
