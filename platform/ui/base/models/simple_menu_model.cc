/*
 * Keeps an ordered list of menu items and combines each item's stored flags with the answers of an
 * optional delegate. The typed insert methods go through InsertItem and then fill in the field
 * their type needs, while access by index goes through ItemAt, which holds the bounds check. State
 * queries and activation turn an index into a command id and pass that id to the delegate. Indexes
 * shift with each insertion before them, so command ids are the steadier way to name an item.
 */
#include "platform/ui/base/models/simple_menu_model.h"

#include <set>
#include <utility>

#include "platform/base/check.h"

namespace ui {

bool SimpleMenuModel::Delegate::IsCommandIdChecked(int) const {
  return false;
}

bool SimpleMenuModel::Delegate::IsCommandIdEnabled(int) const {
  return true;
}

bool SimpleMenuModel::Delegate::IsCommandIdVisible(int) const {
  return true;
}

bool SimpleMenuModel::Delegate::GetAcceleratorForCommandId(int,
                                                           Accelerator*) const {
  return false;
}

SimpleMenuModel::SimpleMenuModel(Delegate* delegate) : delegate_(delegate) {}

SimpleMenuModel::~SimpleMenuModel() = default;

void SimpleMenuModel::InsertItemAt(size_t index,
                                   int command_id,
                                   const std::u16string& label) {
  InsertItem(index, command_id, label, TYPE_COMMAND);
}

void SimpleMenuModel::InsertCheckItemAt(size_t index,
                                        int command_id,
                                        const std::u16string& label) {
  InsertItem(index, command_id, label, TYPE_CHECK);
}

void SimpleMenuModel::InsertRadioItemAt(size_t index,
                                        int command_id,
                                        const std::u16string& label,
                                        int group_id) {
  // InsertItem checks the index and puts the new item exactly there, so the unchecked access that
  // follows is in range and reaches the new item, not the one it pushed back.
  InsertItem(index, command_id, label, TYPE_RADIO);
  items_[index].group_id = group_id;
}

void SimpleMenuModel::InsertSeparatorAt(size_t index,
                                        MenuSeparatorType separator_type) {
  // Separators carry the toolkit's "no command" id.
  InsertItem(index, -1, std::u16string(), TYPE_SEPARATOR);
  items_[index].separator_type = separator_type;
}

void SimpleMenuModel::InsertSubMenuAt(size_t index,
                                      int command_id,
                                      const std::u16string& label,
                                      SimpleMenuModel* model) {
  // Checked before the insertion, so a submenu item is never stored with a null model.
  CHECK(model);
  InsertItem(index, command_id, label, TYPE_SUBMENU);
  items_[index].submenu = model;
}

void SimpleMenuModel::SetIcon(size_t index, const gfx::Image& icon) {
  ItemAt(index).icon = icon;
}

void SimpleMenuModel::SetEnabledAt(size_t index, bool enabled) {
  ItemAt(index).enabled = enabled;
}

void SimpleMenuModel::SetVisibleAt(size_t index, bool visible) {
  ItemAt(index).visible = visible;
}

void SimpleMenuModel::Clear() {
  // Submenu models are only pointed to, so they live on and remain their owner's to delete.
  items_.clear();
}

// Looks at this model's own items only, not inside submenus. Separators are stored with id -1, so
// a search for -1 gives the first separator when there is one.
int SimpleMenuModel::GetIndexOfCommandId(int command_id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].command_id == command_id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

bool FindCommand(int command_id,
                 SimpleMenuModel* model,
                 std::set<const SimpleMenuModel*>* seen,
                 SimpleMenuModel** found,
                 size_t* index) {
  // A model is marked before its items are read. If A holds B and B holds A, the search goes A, B,
  // then meets A again and returns false, which ends the recursion. A submenu shared by two
  // parents is also searched just once.
  if (!model || !seen->insert(model).second) {
    return false;
  }
  // All of this model's own items are tried before any submenu is entered, so a direct match wins
  // over a deeper one even when the submenu comes earlier in the list. A submenu's own entry can
  // match as well.
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    if (model->GetCommandIdAt(i) == command_id) {
      *found = model;
      *index = i;
      return true;
    }
  }
  // Submenus are searched depth first: the first one is followed to its end before the second is
  // tried.
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    if (model->GetTypeAt(i) == SimpleMenuModel::TYPE_SUBMENU &&
        FindCommand(command_id, model->GetSubmenuModelAt(i), seen, found,
                    index)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// static
bool SimpleMenuModel::GetModelAndIndexForCommandId(int command_id,
                                                   SimpleMenuModel** model,
                                                   size_t* index) {
  std::set<const SimpleMenuModel*> seen;
  // `*model` is passed by value as the starting point, and `model` again as the output. The output
  // is written only on a match, so after a failed search the caller's model and index are
  // unchanged.
  return FindCommand(command_id, *model, &seen, model, index);
}

SimpleMenuModel::ItemType SimpleMenuModel::GetTypeAt(size_t index) const {
  return ItemAt(index).type;
}

MenuSeparatorType SimpleMenuModel::GetSeparatorTypeAt(size_t index) const {
  return ItemAt(index).separator_type;
}

int SimpleMenuModel::GetCommandIdAt(size_t index) const {
  return ItemAt(index).command_id;
}

std::u16string SimpleMenuModel::GetLabelAt(size_t index) const {
  return ItemAt(index).label;
}

int SimpleMenuModel::GetGroupIdAt(size_t index) const {
  return ItemAt(index).group_id;
}

gfx::Image SimpleMenuModel::GetIconAt(size_t index) const {
  return ItemAt(index).icon;
}

SimpleMenuModel* SimpleMenuModel::GetSubmenuModelAt(size_t index) const {
  return ItemAt(index).submenu;
}

bool SimpleMenuModel::GetAcceleratorAt(size_t index,
                                       Accelerator* accelerator) const {
  const Item& item = ItemAt(index);
  // Without a delegate the answer is false and `accelerator` is not written.
  return delegate_ &&
         delegate_->GetAcceleratorForCommandId(item.command_id, accelerator);
}

bool SimpleMenuModel::IsItemCheckedAt(size_t index) const {
  const Item& item = ItemAt(index);
  if (item.type != TYPE_CHECK && item.type != TYPE_RADIO) {
    return false;
  }
  // Without a delegate there is nobody to hold the checked state, so the item counts as unchecked.
  return delegate_ && delegate_->IsCommandIdChecked(item.command_id);
}

bool SimpleMenuModel::IsEnabledAt(size_t index) const {
  const Item& item = ItemAt(index);
  if (!item.enabled) {
    return false;
  }
  // The delegate can only narrow the result: an item switched off with SetEnabledAt was already
  // refused above, and without a delegate the item's own flag decides alone.
  return !delegate_ || delegate_->IsCommandIdEnabled(item.command_id);
}

bool SimpleMenuModel::IsVisibleAt(size_t index) const {
  const Item& item = ItemAt(index);
  if (!item.visible) {
    return false;
  }
  // Check, radio and submenu items do not reach the delegate here, so they are hidden only through
  // SetVisibleAt.
  if (item.type != TYPE_COMMAND || !delegate_) {
    return true;
  }
  return delegate_->IsCommandIdVisible(item.command_id);
}

void SimpleMenuModel::ActivatedAt(size_t index, int event_flags) {
  // The index is checked even without a delegate, but the enabled and visible flags are not looked
  // at, so the caller decides whether the item may run. No item is touched after the delegate's
  // call, which leaves the delegate free to rebuild the list.
  const int command_id = ItemAt(index).command_id;
  if (delegate_) {
    delegate_->ExecuteCommand(command_id, event_flags);
  }
}

void SimpleMenuModel::OnWillShow() {
  if (delegate_) {
    delegate_->OnMenuWillShow(this);
  }
}

void SimpleMenuModel::OnWillClose() {
  if (delegate_) {
    delegate_->MenuClosed(this);
  }
}

void SimpleMenuModel::InsertItem(size_t index,
                                 int command_id,
                                 const std::u16string& label,
                                 ItemType type) {
  // An index equal to the count appends: with three items, 3 is accepted and 4 stops the process.
  // Inserting at 0 moves the old items to 1, 2 and 3.
  CHECK_LE(index, items_.size());
  Item item;
  item.command_id = command_id;
  item.label = label;
  item.type = type;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index),
                std::move(item));
}

// The reference is good only until the next insertion or Clear, since either can move or destroy
// the vector's items.
SimpleMenuModel::Item& SimpleMenuModel::ItemAt(size_t index) {
  CHECK_LT(index, items_.size());
  return items_[index];
}

const SimpleMenuModel::Item& SimpleMenuModel::ItemAt(size_t index) const {
  CHECK_LT(index, items_.size());
  return items_[index];
}

}  // namespace ui
