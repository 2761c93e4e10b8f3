#ifndef SRC_API_MENU_MENU_WRAPPER_H_
#define SRC_API_MENU_MENU_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "src/bridge/constructible_object_base.h"
#include "src/types/menu/app_menu_model.h"

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

// The native side of the script menu class: owns the menu's model and
// answers the model's questions by calling methods of its own script
// object, which keeps the item descriptions. While the menu is open its
// script object is pinned; submenus inserted into it are held strongly
// until it is cleared. Windows, tray icons and parent menus point to its
// model without owning it. Lives until its script object is collected; UI
// thread only.
class WindowWrapper;

class MenuWrapper : public ConstructibleObjectBase,
                    public MenuCommandSource,
                    public AppMenuModelObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Registers the menu module's linked binding.
  static void RegisterModule();
  // The class's constructor in the isolate's current context; empty on
  // failure.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // The live menu behind `value`; null for any other value.
  static MenuWrapper* FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value);

  explicit MenuWrapper(v8::Isolate* isolate);
  ~MenuWrapper() override;

  AppMenuModel* model() const { return model_.get(); }

  // The prototype's entries. An index outside the items (past the count
  // for inserts) throws an Error and changes nothing.
  void InsertItem(gin::Arguments* args,
                  int32_t index,
                  int32_t command_id,
                  const std::u16string& label);
  void InsertCheckItem(gin::Arguments* args,
                       int32_t index,
                       int32_t command_id,
                       const std::u16string& label);
  void InsertRadioItem(gin::Arguments* args,
                       int32_t index,
                       int32_t command_id,
                       const std::u16string& label,
                       int32_t group_id);
  void InsertSeparator(gin::Arguments* args, int32_t index);
  // Refuses this menu and any menu it is a submenu of, at any depth.
  void InsertSubMenu(gin::Arguments* args,
                     int32_t index,
                     int32_t command_id,
                     const std::u16string& label,
                     MenuWrapper* submenu);
  void SetIcon(gin::Arguments* args, int32_t index, v8::Local<v8::Value> icon);
  void SetSecondaryLabel(gin::Arguments* args,
                         int32_t index,
                         const std::u16string& text);
  void SetToolTip(gin::Arguments* args,
                  int32_t index,
                  const std::u16string& text);
  void SetAuxiliaryTextA(gin::Arguments* args,
                         int32_t index,
                         const std::u16string& text);
  void SetAuxiliaryTextB(gin::Arguments* args,
                         int32_t index,
                         const std::u16string& text);
  void Clear();
  int32_t GetIndexOfCommandId(int32_t command_id) const;
  int32_t GetItemCount() const;
  int32_t GetCommandIdAt(gin::Arguments* args, int32_t index) const;
  std::u16string GetLabelAt(gin::Arguments* args, int32_t index) const;
  std::u16string GetSecondaryLabelAt(gin::Arguments* args, int32_t index) const;
  std::u16string GetToolTipAt(gin::Arguments* args, int32_t index) const;
  bool IsItemCheckedAt(gin::Arguments* args, int32_t index) const;
  bool IsEnabledAt(gin::Arguments* args, int32_t index) const;
  bool IsCommandFlagSetAt(gin::Arguments* args, int32_t index) const;
  bool IsVisibleAt(gin::Arguments* args, int32_t index) const;
  std::u16string ShortcutTextAt(gin::Arguments* args, int32_t index) const;
  // Shows the menu over `window`, at (x, y) of its content area or, when
  // either is -1, at the cursor. `frame` is not used here. `closed` runs
  // once the menu has closed, unless the menu is shown again over the same
  // window first.
  virtual void ShowPopup(gin::Arguments* args,
                         WindowWrapper* window,
                         v8::Local<v8::Value> frame,
                         int32_t x,
                         int32_t y,
                         int32_t positioning_item,
                         v8::Local<v8::Value> source_type,
                         v8::Local<v8::Function> closed) = 0;
  // Closes the pop-up over the window with `window_id`; -1: every one.
  virtual void ClosePopup(int32_t window_id) = 0;

  // MenuCommandSource:
  bool IsCommandIdChecked(int command_id) const override;
  bool IsCommandIdEnabled(int command_id) const override;
  bool IsCommandIdVisible(int command_id) const override;
  bool GetAcceleratorForCommandIdWithParams(
      int command_id,
      bool use_default_accelerator,
      ui::Accelerator* accelerator) const override;
  bool ShouldRegisterAcceleratorForCommandId(int command_id) const override;
  bool IsCommandFlagSet(int command_id) const override;
  void ExecuteCommand(int command_id, int event_flags) override;
  void OnMenuWillShow(ui::SimpleMenuModel* source) override;

  // AppMenuModelObserver:
  void OnMenuOpening() override;
  void OnMenuClosed() override;

 protected:
  // A callback that runs `closed` and keeps the menu's script object alive
  // until then; one that does nothing when the menu has no script object.
  base::OnceClosure BindClosedCallback(base::RepeatingClosure closed);

 private:
  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  // False, with the index Error thrown, unless `index` names an item (or,
  // with `allow_end`, the end).
  bool CheckIndex(gin::Arguments* args, int32_t index, bool allow_end) const;
  // Whether `model` is this menu's or one of its submenus', at any depth.
  bool ContainsModel(const AppMenuModel* model) const;
  bool CallBoolJsMethod(const char* method, int command_id) const;
  void EmitMenuEvent(const char* name);

  v8::Isolate* const isolate_;  // Of the script object; outlives this.
  // Set while the menu is open, so its script object stays.
  v8::Global<v8::Object> pin_;
  // The script objects of inserted submenus, until `Clear`.
  std::vector<v8::Global<v8::Object>> submenus_;
  std::unique_ptr<AppMenuModel> model_;
};

// Registers the menu module of the browser process.
void RegisterMenuModule();

}  // namespace vireo

#endif  // SRC_API_MENU_MENU_WRAPPER_H_
