/*
 * Turns a menu model into item views and answers a running menu out of that model. BuildMenu walks
 * the model once, going down into submenus. After that, queries and commands carry just an id,
 * which Find resolves to the model and index holding it. The views stay as built, so a later model
 * change shows in the answers but not in the tree.
 */
#include "platform/ui/views/controls/menu/menu_model_adapter.h"

#include "platform/ui/views/controls/menu/menu_item_view.h"

namespace views {
namespace {

// Deeper than any menu a person uses; a model that holds itself stops here.
constexpr int kMaxDepth = 32;

MenuItemView::Type ItemType(ui::SimpleMenuModel::ItemType type) {
  switch (type) {
    case ui::SimpleMenuModel::TYPE_CHECK:
      return MenuItemView::Type::kCheckbox;
    case ui::SimpleMenuModel::TYPE_RADIO:
      return MenuItemView::Type::kRadio;
    case ui::SimpleMenuModel::TYPE_SEPARATOR:
      return MenuItemView::Type::kSeparator;
    case ui::SimpleMenuModel::TYPE_SUBMENU:
      return MenuItemView::Type::kSubMenu;
    default:
      return MenuItemView::Type::kNormal;
  }
}

}  // namespace

MenuModelAdapter::MenuModelAdapter(ui::SimpleMenuModel* menu_model)
    : menu_model_(menu_model) {}

MenuModelAdapter::~MenuModelAdapter() = default;

void MenuModelAdapter::BuildMenu(MenuItemView* menu) {
  AppendItems(menu, menu_model_, 0);
}

void MenuModelAdapter::AppendItems(MenuItemView* menu,
                                   ui::SimpleMenuModel* model,
                                   int depth) {
  // The top level is depth 0, so levels 0 to 32 are built and a call at depth 33 adds nothing. A
  // submenu without a model ends here too, leaving its item childless.
  if (!model || depth > kMaxDepth) {
    return;
  }
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    // Hidden items get no view, so positions in the menu can differ from model indices; ids, not
    // positions, link the two.
    if (!model->IsVisibleAt(i)) {
      continue;
    }
    const ui::SimpleMenuModel::ItemType type = model->GetTypeAt(i);
    MenuItemView* item = menu->AppendMenuItem(
        model->GetCommandIdAt(i), model->GetLabelAt(i), ItemType(type));
    if (type == ui::SimpleMenuModel::TYPE_SUBMENU) {
      AppendItems(item, model->GetSubmenuModelAt(i), depth + 1);
    }
  }
}

bool MenuModelAdapter::Find(int id,
                            ui::SimpleMenuModel** model,
                            size_t* index) const {
  *model = menu_model_;
  // `model` goes in as the place to start and is read by the callers as the model that `index`
  // belongs to.
  return ui::SimpleMenuModel::GetModelAndIndexForCommandId(id, model, index);
}

std::u16string MenuModelAdapter::GetLabel(int id) const {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  return Find(id, &model, &index) ? model->GetLabelAt(index) : std::u16string();
}

bool MenuModelAdapter::IsCommandEnabled(int id) const {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  // The lookup comes first, as model and index mean something just when it succeeds. An unknown id
  // counts as disabled here, although the base class default is enabled.
  return Find(id, &model, &index) && model->IsEnabledAt(index);
}

bool MenuModelAdapter::IsCommandVisible(int id) const {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  return Find(id, &model, &index) && model->IsVisibleAt(index);
}

bool MenuModelAdapter::IsItemChecked(int id) const {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  return Find(id, &model, &index) && model->IsItemCheckedAt(index);
}

bool MenuModelAdapter::GetAccelerator(int id,
                                      ui::Accelerator* accelerator) const {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  return Find(id, &model, &index) &&
         model->GetAcceleratorAt(index, accelerator);
}

void MenuModelAdapter::WillShowMenu(MenuItemView* /*menu*/) {
  // The adapter's own top model is told, whichever menu is passed in.
  menu_model_->OnWillShow();
}

void MenuModelAdapter::WillHideMenu(MenuItemView* /*menu*/) {
  menu_model_->OnWillClose();
}

void MenuModelAdapter::ExecuteCommand(int id) {
  // The base class forwards the other way, from the call with flags to the one without. Both are
  // overridden here; dropping the override with flags would make the two call each other without
  // end.
  ExecuteCommand(id, 0);
}

void MenuModelAdapter::ExecuteCommand(int id, int event_flags) {
  ui::SimpleMenuModel* model = nullptr;
  size_t index = 0;
  if (Find(id, &model, &index)) {
    model->ActivatedAt(index, event_flags);
  }
}

}  // namespace views
