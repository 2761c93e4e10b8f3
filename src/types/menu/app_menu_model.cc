/*
 * Adds per-command texts, delegate questions and show/close notices to the toolkit's menu model.
 * The text and delegate methods first turn an item index into its command id, then use a table
 * sorted by id or ask the delegate. Show and close calls run the base class first, then the
 * observers.
 */
#include "src/types/menu/app_menu_model.h"

#include <algorithm>

namespace vireo {

bool MenuCommandSource::GetAcceleratorForCommandIdWithParams(
    int,
    bool,
    ui::Accelerator*) const {
  return false;
}

bool MenuCommandSource::ShouldRegisterAcceleratorForCommandId(int) const {
  return true;
}

bool MenuCommandSource::IsCommandFlagSet(int) const {
  return true;
}

void CommandTextTable::Set(int command_id, const std::u16string& text) {
  // Finds the first entry whose id is not below `command_id`: either the match or the place where
  // a new entry keeps the order. With ids 2, 5, 9, setting 7 stops at 9 and inserts before it.
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), command_id,
      [](const auto& entry, int id) { return entry.first < id; });
  if (it == entries_.end() || it->first != command_id) {
    // Inserting may move the vector's storage, so `it` must be taken from the result before the
    // text is assigned.
    it = entries_.insert(it, {command_id, std::u16string()});
  }
  it->second = text;
}

std::u16string CommandTextTable::Get(int command_id) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), command_id,
      [](const auto& entry, int id) { return entry.first < id; });
  // The end test comes first because `end()` must not be dereferenced. With ids 2, 5, 9, asking
  // for 7 stops at 9 and yields the empty text.
  if (it == entries_.end() || it->first != command_id) {
    return std::u16string();
  }
  return it->second;
}

AppMenuModel::AppMenuModel(MenuCommandSource* delegate)
    : ui::SimpleMenuModel(delegate), delegate_(delegate) {}

AppMenuModel::~AppMenuModel() {
  // Weak pointers, such as those in a `MenuAcceleratorTable`, turn null here, before any member is
  // destroyed.
  weak_factory_.InvalidateWeakPtrs();
}

std::u16string AppMenuModel::GetToolTipAt(size_t index) const {
  return tooltips_.Get(GetCommandIdAt(index));
}

std::u16string AppMenuModel::GetSecondaryLabelAt(size_t index) const {
  return secondary_labels_.Get(GetCommandIdAt(index));
}

void AppMenuModel::SetToolTipAt(size_t index, const std::u16string& text) {
  tooltips_.Set(GetCommandIdAt(index), text);
}

void AppMenuModel::SetAuxiliaryTextAAt(size_t index,
                                       const std::u16string& text) {
  auxiliary_texts_a_.Set(GetCommandIdAt(index), text);
}

void AppMenuModel::SetSecondaryLabelAt(size_t index,
                                       const std::u16string& text) {
  secondary_labels_.Set(GetCommandIdAt(index), text);
}

void AppMenuModel::SetAuxiliaryTextBAt(size_t index,
                                       const std::u16string& text) {
  auxiliary_texts_b_.Set(GetCommandIdAt(index), text);
}

bool AppMenuModel::GetAcceleratorAtWithParams(
    size_t index,
    bool use_default_accelerator,
    ui::Accelerator* accelerator) const {
  const int command_id = GetCommandIdAt(index);
  return delegate_ && delegate_->GetAcceleratorForCommandIdWithParams(
                          command_id, use_default_accelerator, accelerator);
}

bool AppMenuModel::ShouldRegisterAcceleratorAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  // Without a delegate this says yes while `GetAcceleratorAtWithParams` says no, so
  // `BuildMenuAcceleratorTable` adds no key for such an item.
  return !delegate_ ||
         delegate_->ShouldRegisterAcceleratorForCommandId(command_id);
}

bool AppMenuModel::IsCommandFlagSetAt(size_t index) const {
  const int command_id = GetCommandIdAt(index);
  return !delegate_ || delegate_->IsCommandFlagSet(command_id);
}

void AppMenuModel::InsertSubMenuAt(size_t index,
                                   int command_id,
                                   const std::u16string& label,
                                   AppMenuModel* model) {
  // Taking an `AppMenuModel` here is what keeps the downcast in `GetSubmenuModelAt` valid.
  ui::SimpleMenuModel::InsertSubMenuAt(index, command_id, label, model);
}

AppMenuModel* AppMenuModel::GetSubmenuModelAt(size_t index) const {
  // Only `InsertSubMenuAt` above adds submenus to this model.
  return static_cast<AppMenuModel*>(
      ui::SimpleMenuModel::GetSubmenuModelAt(index));
}

void AppMenuModel::OnWillShow() {
  ui::SimpleMenuModel::OnWillShow();
  for (AppMenuModelObserver& observer : observers_) {
    observer.OnMenuOpening();
  }
}

void AppMenuModel::OnWillClose() {
  ui::SimpleMenuModel::OnWillClose();
  for (AppMenuModelObserver& observer : observers_) {
    observer.OnMenuClosed();
  }
}

void AppMenuModel::AddObserver(AppMenuModelObserver* observer) {
  observers_.AddObserver(observer);
}

void AppMenuModel::RemoveObserver(AppMenuModelObserver* observer) {
  observers_.RemoveObserver(observer);
}

}  // namespace vireo
