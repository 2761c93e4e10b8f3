#ifndef PLATFORM_UI_BASE_MODELS_SIMPLE_MENU_MODEL_H_
#define PLATFORM_UI_BASE_MODELS_SIMPLE_MENU_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/gfx/image.h"

namespace ui {

// How a separator item looks.
enum MenuSeparatorType {
  NORMAL_SEPARATOR = 0,
  UPPER_SEPARATOR = 1,
  LOWER_SEPARATOR = 2,
  SPACING_SEPARATOR = 3,
  VERTICAL_SEPARATOR = 4,
  PADDED_SEPARATOR = 5,
};

// The toolkit's list of menu items. Each item has a command id; what a
// command's state is and what running it does is asked of the delegate.
// Index queries past the item count stop the process: callers check first.
// Lives on the UI thread.
class SimpleMenuModel {
 public:
  enum ItemType {
    TYPE_COMMAND = 0,
    TYPE_CHECK = 1,
    TYPE_RADIO = 2,
    TYPE_SEPARATOR = 3,
    TYPE_BUTTON_ITEM = 4,
    TYPE_SUBMENU = 5,
  };

  // Answers for the commands of a model; the defaults enable and show
  // everything, check nothing and give no accelerator.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool IsCommandIdChecked(int command_id) const;
    virtual bool IsCommandIdEnabled(int command_id) const;
    virtual bool IsCommandIdVisible(int command_id) const;
    virtual bool GetAcceleratorForCommandId(int command_id,
                                            Accelerator* accelerator) const;
    virtual void ExecuteCommand(int /*command_id*/, int /*event_flags*/) {}
    virtual void OnMenuWillShow(SimpleMenuModel* /*source*/) {}
    virtual void MenuClosed(SimpleMenuModel* /*source*/) {}
  };

  // `delegate` may be null and must outlive the model.
  explicit SimpleMenuModel(Delegate* delegate);
  SimpleMenuModel(const SimpleMenuModel&) = delete;
  SimpleMenuModel& operator=(const SimpleMenuModel&) = delete;
  virtual ~SimpleMenuModel();

  // Inserts before `index`, which may equal the item count. A submenu model
  // is not owned and must outlive its use here.
  void InsertItemAt(size_t index, int command_id, const std::u16string& label);
  void InsertCheckItemAt(size_t index,
                         int command_id,
                         const std::u16string& label);
  void InsertRadioItemAt(size_t index,
                         int command_id,
                         const std::u16string& label,
                         int group_id);
  void InsertSeparatorAt(size_t index, MenuSeparatorType separator_type);
  void InsertSubMenuAt(size_t index,
                       int command_id,
                       const std::u16string& label,
                       SimpleMenuModel* model);
  void SetIcon(size_t index, const gfx::Image& icon);
  void SetEnabledAt(size_t index, bool enabled);
  void SetVisibleAt(size_t index, bool visible);
  void Clear();

  size_t GetItemCount() const { return items_.size(); }
  // The first index with `command_id`, or -1.
  int GetIndexOfCommandId(int command_id) const;
  // Finds `command_id` in `*model`, then in its submenus in turn; on
  // success `*model` and `*index` name the item. Each model is searched
  // once, so a menu that holds itself ends the search.
  static bool GetModelAndIndexForCommandId(int command_id,
                                           SimpleMenuModel** model,
                                           size_t* index);
  ItemType GetTypeAt(size_t index) const;
  MenuSeparatorType GetSeparatorTypeAt(size_t index) const;
  int GetCommandIdAt(size_t index) const;
  std::u16string GetLabelAt(size_t index) const;
  int GetGroupIdAt(size_t index) const;
  gfx::Image GetIconAt(size_t index) const;
  SimpleMenuModel* GetSubmenuModelAt(size_t index) const;
  bool GetAcceleratorAt(size_t index, Accelerator* accelerator) const;
  // Checked as the delegate answers; only check and radio items.
  bool IsItemCheckedAt(size_t index) const;
  // The item's own flag and the delegate's answer.
  bool IsEnabledAt(size_t index) const;
  // The item's own flag and, for a command item, the delegate's answer.
  bool IsVisibleAt(size_t index) const;

  // Runs the item's command with the event flags of its activation.
  void ActivatedAt(size_t index, int event_flags);
  // The menu is about to show, or has closed.
  virtual void OnWillShow();
  virtual void OnWillClose();

  Delegate* delegate() const { return delegate_; }

 private:
  struct Item {
    int command_id = 0;
    std::u16string label;
    ItemType type = TYPE_COMMAND;
    int group_id = -1;
    gfx::Image icon;
    MenuSeparatorType separator_type = NORMAL_SEPARATOR;
    SimpleMenuModel* submenu = nullptr;  // Not owned.
    bool enabled = true;
    bool visible = true;
  };

  void InsertItem(size_t index,
                  int command_id,
                  const std::u16string& label,
                  ItemType type);
  Item& ItemAt(size_t index);
  const Item& ItemAt(size_t index) const;

  Delegate* delegate_;  // May be null; outlives the model.
  std::vector<Item> items_;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_MODELS_SIMPLE_MENU_MODEL_H_
