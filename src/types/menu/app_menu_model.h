#ifndef SRC_TYPES_MENU_APP_MENU_MODEL_H_
#define SRC_TYPES_MENU_APP_MENU_MODEL_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/base/models/simple_menu_model.h"

namespace vireo {

// What a menu's owner answers about its commands beyond the toolkit's
// questions. The menu module answers by asking the menu's script object.
class MenuCommandSource : public ui::SimpleMenuModel::Delegate {
 public:
  // The accelerator of a command; false leaves `accelerator` unchanged.
  virtual bool GetAcceleratorForCommandIdWithParams(
      int command_id,
      bool use_default_accelerator,
      ui::Accelerator* accelerator) const;
  // Whether a window's accelerator table is to hold the command's key.
  virtual bool ShouldRegisterAcceleratorForCommandId(int command_id) const;
  // The further yes/no flag of a command, answered by the script.
  virtual bool IsCommandFlagSet(int command_id) const;
};

// Told when a menu is about to show and when it has closed.
class AppMenuModelObserver : public base::CheckedObserver {
 public:
  virtual void OnMenuOpening() {}
  virtual void OnMenuClosed() {}
};

// Per-command texts, sorted by command id with one entry per id.
class CommandTextTable {
 public:
  void Set(int command_id, const std::u16string& text);
  // The empty text for an id without an entry.
  std::u16string Get(int command_id) const;
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<int, std::u16string>> entries_;
};

// The runtime's menu model: the toolkit's item list plus per-command texts
// and the answers of `MenuCommandSource`. Texts are kept by command id, so
// items sharing an id share them and they outlast `Clear`. Owned by the
// menu object; windows, tray icons and parent menus only point to it, and
// keep weak pointers where they hold it past a call. Every "at" method
// takes an existing index. Lives on the UI thread.
class AppMenuModel : public ui::SimpleMenuModel {
 public:
  // `delegate` may be null and must outlive the model.
  explicit AppMenuModel(MenuCommandSource* delegate);
  ~AppMenuModel() override;

  std::u16string GetToolTipAt(size_t index) const;
  std::u16string GetSecondaryLabelAt(size_t index) const;
  void SetToolTipAt(size_t index, const std::u16string& text);
  void SetAuxiliaryTextAAt(size_t index, const std::u16string& text);
  void SetSecondaryLabelAt(size_t index, const std::u16string& text);
  void SetAuxiliaryTextBAt(size_t index, const std::u16string& text);

  // False without a delegate.
  bool GetAcceleratorAtWithParams(size_t index,
                                  bool use_default_accelerator,
                                  ui::Accelerator* accelerator) const;
  // True without a delegate.
  bool ShouldRegisterAcceleratorAt(size_t index) const;
  bool IsCommandFlagSetAt(size_t index) const;

  // Submenus of this model are themselves `AppMenuModel`s, which the
  // accelerator walk relies on. `model` is not owned.
  void InsertSubMenuAt(size_t index,
                       int command_id,
                       const std::u16string& label,
                       AppMenuModel* model);
  // The submenu model of a submenu item; not owned.
  AppMenuModel* GetSubmenuModelAt(size_t index) const;

  void OnWillShow() override;
  void OnWillClose() override;

  // Observers must remove themselves before they go.
  void AddObserver(AppMenuModelObserver* observer);
  void RemoveObserver(AppMenuModelObserver* observer);

  base::WeakPtr<AppMenuModel> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  MenuCommandSource* delegate_;  // May be null; outlives the model.
  CommandTextTable tooltips_;
  CommandTextTable auxiliary_texts_a_;
  CommandTextTable secondary_labels_;
  CommandTextTable auxiliary_texts_b_;
  base::ObserverList<AppMenuModelObserver> observers_;
  base::WeakPtrFactory<AppMenuModel> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_TYPES_MENU_APP_MENU_MODEL_H_
