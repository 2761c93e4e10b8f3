/*
 * Puts a script-visible menu class on top of a native item model, with traffic in both directions.
 * Script calls arrive through prototype methods, pass an index check where they take an index, and
 * change or read the model. The model's questions and commands go the other way, as calls to
 * methods of the menu's own script object. Opening and closing notices set and drop a strong
 * handle to that object and are sent on as events. A set of live menus lets a script value be
 * recognised as a menu.
 */
#include "src/api/menu/menu_wrapper.h"

#include <node.h>
#include <v8.h>

#include <set>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/api/menu/menu_names.h"
#include "src/api/menu/popup_menu_wrapper.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/types/image/native_image_converters.h"
#include "src/types/menu/menu_model_lookup.h"
#include "src/ui/dialog_converters.h"
#include "src/window/constructor_factory.h"
#include "src/window/window_wrapper.h"

#if defined(VIREO_TESTING)
#include "src/api/menu/test/menu_test_controls.h"
#endif

namespace vireo {
namespace {

namespace names = menu_names;

// Keyed by the base pointer that unwrapping yields, so a lookup needs no cast first. NoDestructor
// keeps the set from being destroyed at process exit, so a menu that dies late can still erase
// itself.
std::set<const ConstructibleObjectBase*>& LiveMenus() {
  static base::NoDestructor<std::set<const ConstructibleObjectBase*>> menus;
  return *menus;
}

void FillMenuExports(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor = MenuWrapper::GetConstructor(isolate);
  // Without a constructor the exports are left lacking the class, while a failure to set the
  // property below ends the process through `Check`.
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kClassName),
            constructor)
      .Check();
}

node::node_module g_menu_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillMenuExports>);

}  // namespace

gin::WrapperInfo MenuWrapper::kWrapperInfo;

// static
void MenuWrapper::RegisterModule() {
  RegisterModuleBinding(&g_menu_module);
}

// static
v8::Local<v8::Function> MenuWrapper::GetConstructor(v8::Isolate* isolate) {
  return GetConstructorFunction(isolate, isolate->GetCurrentContext(),
                                {&kWrapperInfo, names::kClassName,
                                 MakeConstructorCallback(&MenuWrapper::Create),
                                 &MenuWrapper::FillPrototype});
}

// static
MenuWrapper* MenuWrapper::FromV8(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value) {
  // Unwrapping can yield a native object of another class on the same base. Membership in the live
  // set is what proves the type, so the static_cast below must stay behind that test.
  ConstructibleObjectBase* object = UnwrapConstructibleObject(isolate, value);
  if (!object || !LiveMenus().contains(object)) {
    return nullptr;
  }
  return static_cast<MenuWrapper*>(object);
}

// static
bool MenuWrapper::Create(gin::Arguments* args) {
  (new PopupMenuWrapper(args->isolate()))->BindToConstructorReceiver(args);
  return true;
}

MenuWrapper::MenuWrapper(v8::Isolate* isolate)
    : isolate_(isolate), model_(std::make_unique<AppMenuModel>(this)) {
  // The model knows this menu in two roles: as the command source passed to its constructor, which
  // it asks about items, and as the observer added here, which hears of opening and closing.
  model_->AddObserver(this);
  LiveMenus().insert(this);
}

MenuWrapper::~MenuWrapper() {
  // The order matters. Leaving the live set first makes `FromV8` refuse this menu from here on.
  // The observer goes while the model still exists. The model, which points to submenu models
  // without owning them, is gone before the handles that keep those submenus alive.
  LiveMenus().erase(this);
  model_->RemoveObserver(this);
  model_.reset();
  pin_.Reset();
  submenus_.clear();
}

// static
void MenuWrapper::FillPrototype(v8::Isolate* isolate,
                                v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  PrototypeTemplateBuilder builder(isolate, prototype);
  auto method = [&](const char* name, auto function) {
    builder.SetValue(name, CreateMethodTemplate(isolate, function, options));
  };
  method(names::kInsertItem, &MenuWrapper::InsertItem);
  method(names::kInsertCheckItem, &MenuWrapper::InsertCheckItem);
  method(names::kInsertRadioItem, &MenuWrapper::InsertRadioItem);
  method(names::kInsertSeparator, &MenuWrapper::InsertSeparator);
  method(names::kInsertSubMenu, &MenuWrapper::InsertSubMenu);
  method(names::kSetIcon, &MenuWrapper::SetIcon);
  method(names::kSetSecondaryLabel, &MenuWrapper::SetSecondaryLabel);
  method(names::kSetToolTip, &MenuWrapper::SetToolTip);
  method(names::kSetAuxiliaryTextA, &MenuWrapper::SetAuxiliaryTextA);
  method(names::kSetAuxiliaryTextB, &MenuWrapper::SetAuxiliaryTextB);
  method(names::kClear, &MenuWrapper::Clear);
  method(names::kGetIndexOfCommandId, &MenuWrapper::GetIndexOfCommandId);
  method(names::kGetItemCount, &MenuWrapper::GetItemCount);
  method(names::kGetCommandIdAt, &MenuWrapper::GetCommandIdAt);
  method(names::kGetLabelAt, &MenuWrapper::GetLabelAt);
  method(names::kGetSecondaryLabelAt, &MenuWrapper::GetSecondaryLabelAt);
  method(names::kGetToolTipAt, &MenuWrapper::GetToolTipAt);
  method(names::kIsItemCheckedAt, &MenuWrapper::IsItemCheckedAt);
  method(names::kIsEnabledAt, &MenuWrapper::IsEnabledAt);
  method(names::kIsCommandFlagSetAt, &MenuWrapper::IsCommandFlagSetAt);
  method(names::kIsVisibleAt, &MenuWrapper::IsVisibleAt);
  // Bound through the base class, but `ShowPopup` and `ClosePopup` are virtual, so the call
  // reaches the subclass's override.
  method(names::kPopupAt, &MenuWrapper::ShowPopup);
  method(names::kClosePopupAt, &MenuWrapper::ClosePopup);
  method(names::kGetAcceleratorTextAt, &MenuWrapper::ShortcutTextAt);
}

bool MenuWrapper::CheckIndex(gin::Arguments* args,
                             int32_t index,
                             bool allow_end) const {
  // With 3 items, an insert (`allow_end`) accepts 0 to 3 and the other calls 0 to 2; an empty menu
  // accepts only an insert at 0. The sign is tested before the cast, which would turn a negative
  // index into a huge size_t.
  const size_t count = model_->GetItemCount();
  if (index >= 0 && (static_cast<size_t>(index) < count ||
                     (allow_end && static_cast<size_t>(index) == count))) {
    return true;
  }
  ThrowErrorForArguments(args, names::kBadIndexError);
  return false;
}

void MenuWrapper::InsertItem(gin::Arguments* args,
                             int32_t index,
                             int32_t command_id,
                             const std::u16string& label) {
  if (CheckIndex(args, index, true)) {
    model_->InsertItemAt(index, command_id, label);
  }
}

void MenuWrapper::InsertCheckItem(gin::Arguments* args,
                                  int32_t index,
                                  int32_t command_id,
                                  const std::u16string& label) {
  if (CheckIndex(args, index, true)) {
    model_->InsertCheckItemAt(index, command_id, label);
  }
}

void MenuWrapper::InsertRadioItem(gin::Arguments* args,
                                  int32_t index,
                                  int32_t command_id,
                                  const std::u16string& label,
                                  int32_t group_id) {
  if (CheckIndex(args, index, true)) {
    model_->InsertRadioItemAt(index, command_id, label, group_id);
  }
}

void MenuWrapper::InsertSeparator(gin::Arguments* args, int32_t index) {
  if (CheckIndex(args, index, true)) {
    model_->InsertSeparatorAt(index, ui::NORMAL_SEPARATOR);
  }
}

void MenuWrapper::InsertSubMenu(gin::Arguments* args,
                                int32_t index,
                                int32_t command_id,
                                const std::u16string& label,
                                MenuWrapper* submenu) {
  if (!CheckIndex(args, index, true)) {
    return;
  }
  // The question goes to the submenu, not to this menu: if B is already a submenu of A, inserting
  // A into B finds B's model under A and is refused. A menu inserted into itself is caught by the
  // first comparison in `ContainsModel`. A cycle would keep a recursive walk such as that one from
  // ending.
  if (submenu->ContainsModel(model_.get())) {
    ThrowErrorForArguments(args, names::kSubmenuCycleError);
    return;
  }
  v8::Local<v8::Object> submenu_object = submenu->CurrentWrapper();
  CHECK(!submenu_object.IsEmpty());
  // The strong handle is stored before the model gets the raw pointer, so the submenu cannot be
  // collected while an item points to its model. A submenu inserted twice has two handles.
  submenus_.emplace_back(isolate_, submenu_object);
  model_->InsertSubMenuAt(index, command_id, label, submenu->model());
}

bool MenuWrapper::ContainsModel(const AppMenuModel* model) const {
  if (model_.get() == model) {
    return true;
  }
  // The recursion ends because `InsertSubMenu` refuses cycles; a submenu reachable by two paths is
  // simply visited twice. A handle that no longer leads to a live menu is skipped.
  for (const v8::Global<v8::Object>& held : submenus_) {
    MenuWrapper* submenu = FromV8(isolate_, held.Get(isolate_));
    if (submenu && submenu->ContainsModel(model)) {
      return true;
    }
  }
  return false;
}

void MenuWrapper::SetIcon(gin::Arguments* args,
                          int32_t index,
                          v8::Local<v8::Value> icon) {
  // The icon is converted before the index is checked, so when both are bad the caller gets the
  // icon's error. Either way the item keeps its old icon.
  gfx::Image image;
  if (!ConvertV8ToImage(isolate_, icon, &image)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  if (CheckIndex(args, index, false)) {
    model_->SetIcon(index, image);
  }
}

void MenuWrapper::SetSecondaryLabel(gin::Arguments* args,
                                    int32_t index,
                                    const std::u16string& text) {
  if (CheckIndex(args, index, false)) {
    model_->SetSecondaryLabelAt(index, text);
  }
}

void MenuWrapper::SetToolTip(gin::Arguments* args,
                             int32_t index,
                             const std::u16string& text) {
  if (CheckIndex(args, index, false)) {
    model_->SetToolTipAt(index, text);
  }
}

void MenuWrapper::SetAuxiliaryTextA(gin::Arguments* args,
                                    int32_t index,
                                    const std::u16string& text) {
  if (CheckIndex(args, index, false)) {
    model_->SetAuxiliaryTextAAt(index, text);
  }
}

void MenuWrapper::SetAuxiliaryTextB(gin::Arguments* args,
                                    int32_t index,
                                    const std::u16string& text) {
  if (CheckIndex(args, index, false)) {
    model_->SetAuxiliaryTextBAt(index, text);
  }
}

void MenuWrapper::Clear() {
  // Items go first and handles second: with the handles released first, items could still point to
  // the models of submenus that are free to be collected.
  model_->Clear();
  submenus_.clear();
}

int32_t MenuWrapper::GetIndexOfCommandId(int32_t command_id) const {
  return model_->GetIndexOfCommandId(command_id);
}

int32_t MenuWrapper::GetItemCount() const {
  return static_cast<int32_t>(model_->GetItemCount());
}

int32_t MenuWrapper::GetCommandIdAt(gin::Arguments* args, int32_t index) const {
  // The 0 is only a filler: the index Error is already pending, so script sees the exception and
  // not a command id. The empty strings and false values of the getters below play the same part.
  return CheckIndex(args, index, false) ? model_->GetCommandIdAt(index) : 0;
}

std::u16string MenuWrapper::GetLabelAt(gin::Arguments* args,
                                       int32_t index) const {
  return CheckIndex(args, index, false) ? model_->GetLabelAt(index)
                                        : std::u16string();
}

std::u16string MenuWrapper::GetSecondaryLabelAt(gin::Arguments* args,
                                                int32_t index) const {
  return CheckIndex(args, index, false) ? model_->GetSecondaryLabelAt(index)
                                        : std::u16string();
}

std::u16string MenuWrapper::GetToolTipAt(gin::Arguments* args,
                                         int32_t index) const {
  return CheckIndex(args, index, false) ? model_->GetToolTipAt(index)
                                        : std::u16string();
}

bool MenuWrapper::IsItemCheckedAt(gin::Arguments* args, int32_t index) const {
  return CheckIndex(args, index, false) && model_->IsItemCheckedAt(index);
}

bool MenuWrapper::IsEnabledAt(gin::Arguments* args, int32_t index) const {
  return CheckIndex(args, index, false) && model_->IsEnabledAt(index);
}

bool MenuWrapper::IsCommandFlagSetAt(gin::Arguments* args,
                                     int32_t index) const {
  return CheckIndex(args, index, false) && model_->IsCommandFlagSetAt(index);
}

bool MenuWrapper::IsVisibleAt(gin::Arguments* args, int32_t index) const {
  return CheckIndex(args, index, false) && model_->IsVisibleAt(index);
}

std::u16string MenuWrapper::ShortcutTextAt(gin::Arguments* args,
                                           int32_t index) const {
  if (!CheckIndex(args, index, false)) {
    return std::u16string();
  }
  ui::Accelerator accelerator;
  model_->GetAcceleratorAtWithParams(index, true, &accelerator);
  return accelerator.GetShortcutText();
}

bool MenuWrapper::CallBoolJsMethod(const char* method, int command_id) const {
  // The model may ask from native UI code with no handle scope open, so one is opened here. The
  // locals die with it and only a plain bool leaves.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Value> result =
      CallJsMethodWithArgs(isolate_, wrapper, method, command_id);
  // The answer is read by JavaScript truthiness: 1 or "yes" counts as true; undefined, null and 0
  // count as false. An empty result has no value to read and also counts as false.
  return !result.IsEmpty() && result->BooleanValue(isolate_);
}

// The five bool queries differ only in the script method they name. Without a script object they
// answer false, so commands read as unchecked, disabled and hidden.
bool MenuWrapper::IsCommandIdChecked(int command_id) const {
  return CallBoolJsMethod(names::kIsCommandIdChecked, command_id);
}

bool MenuWrapper::IsCommandIdEnabled(int command_id) const {
  return CallBoolJsMethod(names::kIsCommandIdEnabled, command_id);
}

bool MenuWrapper::IsCommandIdVisible(int command_id) const {
  return CallBoolJsMethod(names::kIsCommandIdVisible, command_id);
}

bool MenuWrapper::ShouldRegisterAcceleratorForCommandId(int command_id) const {
  return CallBoolJsMethod(names::kShouldRegisterAccelerator, command_id);
}

bool MenuWrapper::IsCommandFlagSet(int command_id) const {
  return CallBoolJsMethod(names::kIsCommandFlagSet, command_id);
}

bool MenuWrapper::GetAcceleratorForCommandIdWithParams(
    int command_id,
    bool use_default_accelerator,
    ui::Accelerator* accelerator) const {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Value> result = CallJsMethodWithArgs(
      isolate_, wrapper, names::kGetAcceleratorForCommandId, command_id,
      use_default_accelerator);
  // The conversion runs only on a value that exists. On the earlier false paths `accelerator` is
  // left untouched, so the caller must go by the return value.
  return !result.IsEmpty() &&
         ConvertV8ToAccelerator(isolate_, result, accelerator);
}

void MenuWrapper::ExecuteCommand(int command_id, int event_flags) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return;
  }
  // Script receives the event object before the command id, the reverse of this method's own
  // parameter order. If no event can be made, the command is not run.
  v8::Local<v8::Value> event = ConvertEventFlagsToV8(isolate_, event_flags);
  if (event.IsEmpty()) {
    return;
  }
  CallJsMethodWithArgs(isolate_, wrapper, names::kExecuteCommand, event,
                       command_id);
}

void MenuWrapper::OnMenuWillShow(ui::SimpleMenuModel* /*source*/) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (!wrapper.IsEmpty()) {
    CallJsMethodWithArgs(isolate_, wrapper, names::kMenuWillShow);
  }
}

void MenuWrapper::OnMenuOpening() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return;
  }
  // Pinned before the event goes out, so script may drop its last reference to the menu, even
  // inside a handler, and the open menu keeps its object.
  pin_.Reset(isolate_, wrapper);
  EmitMenuEvent(names::kOpeningEvent);
}

void MenuWrapper::OnMenuClosed() {
  // Unpinned first: once the event is out, the menu may be collected.
  pin_.Reset();
  EmitMenuEvent(names::kClosedEvent);
}

void MenuWrapper::EmitMenuEvent(const char* name) {
  v8::HandleScope handle_scope(isolate_);
  // This local handle keeps the script object alive during the emit, even when `OnMenuClosed` has
  // just dropped the pin.
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (event_object) {
    EmitEventWithArgs(isolate_, wrapper, name, event);
  }
}

base::OnceClosure MenuWrapper::BindClosedCallback(
    base::RepeatingClosure closed) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return base::DoNothing();
  }
  struct Holder {
    base::RepeatingClosure closed;
    v8::Global<v8::Object> wrapper;
  };
  // The holder owns the callback and a strong handle of its own, separate from `pin_`. Binding it
  // as a unique_ptr ties both to the returned closure: running the closure frees them, and
  // destroying it unrun frees them without calling `closed`.
  auto holder = std::make_unique<Holder>();
  holder->closed = std::move(closed);
  holder->wrapper.Reset(isolate_, wrapper);
  // The script object is let go only after the callback returned.
  return base::BindOnce(
      [](std::unique_ptr<Holder> holder) {
        holder->closed.Run();
        holder->wrapper.Reset();
      },
      std::move(holder));
}

void RegisterMenuModule() {
  MenuWrapper::RegisterModule();
  // Lets other code turn a script value into a menu model without knowing this class. The menu
  // still owns the model, so the pointer is good only while that menu lives.
  SetMenuModelLookup([](v8::Isolate* isolate, v8::Local<v8::Value> value) {
    MenuWrapper* menu = MenuWrapper::FromV8(isolate, value);
    return menu ? menu->model() : nullptr;
  });
#if defined(VIREO_TESTING)
  RegisterMenuTestControls();
#endif
}

}  // namespace vireo
