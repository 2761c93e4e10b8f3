/*
 * Gives test scripts a module that drives menus without real input and reads back the outcome.
 * Some functions act straight on a menu's model, some go through the live pop-up runners, and
 * others send keys to a window or read its menu bar. Script values are unwrapped to native objects
 * first, and a value that is no menu or window gives false or null. Runners are addressed by their
 * position in the list that `Runners` returns, so a test reads that list before acting on one.
 */
#include "src/api/menu/test/menu_test_controls.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "src/api/menu/menu_wrapper.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/module_binding.h"
#include "src/types/menu/menu_accelerator_table.h"
#include "src/window/host_window.h"
#include "src/window/menu_bar.h"
#include "src/window/menu_bar_button.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_root_view.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

// Null for anything but a live menu, which the functions below turn into false. The menu owns the
// model, so the pointer is used within one call and not kept.
AppMenuModel* ModelOf(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  MenuWrapper* wrapper = MenuWrapper::FromV8(isolate, menu);
  return wrapper ? wrapper->model() : nullptr;
}

bool Open(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (model) {
    // Gives the model its show notice directly, so no runner or window is involved.
    model->OnWillShow();
  }
  // The pointer becomes a bool: true says that `menu` was a menu, not how the notice was handled.
  return model;
}

bool Close(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (model) {
    model->OnWillClose();
  }
  return model;
}

// Picks the item at `index` with `flags`; false past the items.
bool Pick(v8::Isolate* isolate,
          v8::Local<v8::Value> menu,
          int32_t index,
          int32_t flags) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (!model || index < 0 ||
      static_cast<size_t>(index) >= model->GetItemCount()) {
    return false;
  }
  model->ActivatedAt(index, flags);
  // True means that the index named an item. What the activation did is not reported, so a test
  // has to observe the command itself.
  return true;
}

// Builds the accelerator table of the menu, as a window does on set-menu,
// and presses `accelerator`: whether an item ran.
bool PressAccelerator(v8::Isolate* isolate,
                      v8::Local<v8::Value> menu,
                      const ui::Accelerator& accelerator) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (!model) {
    return false;
  }
  // Built afresh for each press, so it reflects the items the menu has now, and discarded on
  // return. No window is needed, unlike in `PressKeyInWindow`.
  MenuAcceleratorTable table;
  BuildMenuAcceleratorTable(&table, model);
  return TriggerMenuAcceleratorTable(table, accelerator);
}

void SetCursor(int32_t x, int32_t y) {
  // `PopupMenuWrapper::ShowPopup` reads the cursor point when x or y is -1, so a test sets it
  // before showing such a pop-up.
  display::Screen::GetScreen()->SetCursorScreenPointForTesting({x, y});
}

// Every live runner, oldest first, as {running, runs: [{anchor, position,
// runTypes, source}]}.
v8::Local<v8::Value> Runners(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> list;
  for (views::MenuRunner* runner : views::MenuRunner::AllForTesting()) {
    std::vector<v8::Local<v8::Value>> runs;
    for (const views::MenuRunner::RunRecord& run : runner->runs_for_testing()) {
      v8::Local<v8::Object> record = v8::Object::New(isolate);
      // The order is x, y, width, height. A menu that `PopupMenuWrapper` shows at (110, 70) is
      // anchored to an empty rectangle and reads [110, 70, 0, 0].
      const std::vector<int32_t> anchor = {run.anchor.x(), run.anchor.y(),
                                           run.anchor.width(),
                                           run.anchor.height()};
      record
          ->Set(context, gin::StringToV8(isolate, "anchor"),
                gin::ConvertToV8(isolate, anchor))
          .Check();
      record
          ->Set(context, gin::StringToV8(isolate, "position"),
                v8::Integer::New(isolate, static_cast<int>(run.position)))
          .Check();
      record
          ->Set(context, gin::StringToV8(isolate, "runTypes"),
                v8::Integer::New(isolate, run.run_types))
          .Check();
      record
          ->Set(context, gin::StringToV8(isolate, "source"),
                v8::Integer::New(isolate, run.source_type))
          .Check();
      record
          ->Set(context, gin::StringToV8(isolate, "hasParent"),
                v8::Boolean::New(isolate, run.parent != nullptr))
          .Check();
      runs.push_back(record);
    }
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    entry
        ->Set(context, gin::StringToV8(isolate, "running"),
              v8::Boolean::New(isolate, runner->IsRunning()))
        .Check();
    entry
        ->Set(context, gin::StringToV8(isolate, "runs"),
              gin::ConvertToV8(isolate, runs))
        .Check();
    // Entries keep the order of `AllForTesting`, which makes a position in this list the index
    // that `RunnerAt` takes.
    list.push_back(entry);
  }
  return gin::ConvertToV8(isolate, list);
}

views::MenuRunner* RunnerAt(int32_t index) {
  // Fetched anew on each call, so an index holds only until a runner is created or destroyed: if
  // the first of two goes, the one that was at 1 answers to 0.
  std::vector<views::MenuRunner*> all = views::MenuRunner::AllForTesting();
  if (index < 0 || static_cast<size_t>(index) >= all.size()) {
    return nullptr;
  }
  return all[index];
}

// The user picks `command_id` in runner `index`'s menu with `flags`.
bool PickInRunner(int32_t index, int32_t command_id, int32_t flags) {
  views::MenuRunner* runner = RunnerAt(index);
  return runner && runner->SelectForTesting(command_id, flags);
}

bool DismissRunner(int32_t index) {
  views::MenuRunner* runner = RunnerAt(index);
  // A runner can outlive its menu's run, so one that exists but is not running gives false.
  if (!runner || !runner->IsRunning()) {
    return false;
  }
  runner->DismissForTesting();
  return true;
}

// A key in a window, as its focus manager reports it (or a page that left
// it unhandled): whether the window's menu accelerators took it.
bool PressKeyInWindow(v8::Isolate* isolate,
                      v8::Local<v8::Value> window,
                      const ui::Accelerator& accelerator) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  // Goes through the window's own accelerator handling, where `PressAccelerator` builds a table
  // itself. A value that is no window, or a window without a host, gives false.
  return wrapper && wrapper->host_window() &&
         wrapper->host_window()->HandleMenuAccelerator(accelerator);
}

// One null covers both a value that is no window and a window without a host, so callers test
// once. The cast is unchecked and rests on the rule stated inside.
WidgetHostWindow* HostOf(v8::Isolate* isolate, v8::Local<v8::Value> window) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  // Every host window of this build is a widget host window.
  return wrapper ? static_cast<WidgetHostWindow*>(wrapper->host_window())
                 : nullptr;
}

// A key reaches `window` as the user types it: `type` is "down", "up" or
// "char", `modifiers` the page's modifier bits (shift 1, control 2, alt 4).
bool SendKey(v8::Isolate* isolate,
             v8::Local<v8::Value> window,
             const std::string& type,
             int32_t key_code,
             int32_t modifiers) {
  WidgetHostWindow* host = HostOf(isolate, window);
  if (!host) {
    return false;
  }
  input::NativeWebKeyboardEvent event;
  // Any text other than "down" or "up" counts as "char", a misspelt one included.
  event.SetType(type == "down" ? blink::WebInputEvent::kRawKeyDown
                : type == "up" ? blink::WebInputEvent::kKeyUp
                               : blink::WebInputEvent::kChar);
  event.SetModifiers(modifiers);
  event.windows_key_code = key_code;
  // The key code doubles as the typed character: 65 gives "A", so a "char" event for "a" needs 97.
  event.text[0] = static_cast<char16_t>(key_code);
  host->SendKeyForTesting(event);
  // True says only that the window had a host; how the key was handled is not reported.
  return true;
}

void SetNumber(v8::Isolate* isolate,
               v8::Local<v8::Object> object,
               const char* name,
               double value) {
  // `Check` ends the process if the property cannot be set, so no half-filled object reaches the
  // test. Integers such as button bounds fit a double exactly.
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, name),
            v8::Number::New(isolate, value))
      .Check();
}

void SetBoolean(v8::Isolate* isolate,
                v8::Local<v8::Object> object,
                const char* name,
                bool value) {
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, name),
            v8::Boolean::New(isolate, value))
      .Check();
}

// The window's menu bar: null without one, else whether it is shown and
// has the pane focus, its height, and per button its text, mnemonic,
// whether the mnemonic is underlined and its screen bounds.
v8::Local<v8::Value> ReadMenuBar(v8::Isolate* isolate,
                                 v8::Local<v8::Value> window) {
  WidgetHostWindow* host = HostOf(isolate, window);
  // No window, no host and no menu bar all end in the same null for the caller.
  MenuBar* bar = host ? host->window_root_view()->menu_bar() : nullptr;
  if (!bar) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  SetBoolean(isolate, result, "shown", host->IsMenuBarShown());
  SetBoolean(isolate, result, "paneFocus", bar->pane_has_focus());
  SetNumber(isolate, result, "height",
            host->window_root_view()->GetMenuBarHeight());
  std::vector<v8::Local<v8::Value>> buttons;
  for (views::View* child : bar->children()) {
    // Relies on the bar's children all being `MenuBarButton` objects; a child view of another kind
    // would make this cast invalid.
    auto* button = static_cast<MenuBarButton*>(child);
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    entry
        ->Set(context, gin::StringToV8(isolate, "text"),
              gin::ConvertToV8(isolate, button->GetText()))
        .Check();
    // One UTF-16 unit wrapped as a string. A mnemonic of 0 gives a string of length 1 that holds a
    // NUL, not an empty string.
    entry
        ->Set(context, gin::StringToV8(isolate, "mnemonic"),
              gin::ConvertToV8(isolate, std::u16string(1, button->mnemonic())))
        .Check();
    SetBoolean(isolate, entry, "underlined", button->show_mnemonic());
    // Screen coordinates, as `SetCursor` and `MovePointerInRunner` take them, so a test can aim at
    // a button with these numbers.
    const gfx::Rect bounds = button->GetBoundsInScreen();
    SetNumber(isolate, entry, "x", bounds.x());
    SetNumber(isolate, entry, "y", bounds.y());
    SetNumber(isolate, entry, "width", bounds.width());
    SetNumber(isolate, entry, "height", bounds.height());
    buttons.push_back(entry);
  }
  result
      ->Set(context, gin::StringToV8(isolate, "buttons"),
            gin::ConvertToV8(isolate, buttons))
      .Check();
  return result;
}

// The pointer moves to screen point (x, y) over runner `index`'s menu.
bool MovePointerInRunner(int32_t index, int32_t x, int32_t y) {
  views::MenuRunner* runner = RunnerAt(index);
  return runner && runner->MovePointerForTesting(gfx::Point(x, y));
}

void FillMenuTestExports(v8::Isolate* isolate,
                         v8::Local<v8::Context> /*context*/,
                         v8::Local<v8::Object> exports) {
  // These strings are the names scripts call, and some differ from the function's name, as
  // "menuBar" does from `ReadMenuBar`. Changing a string breaks the tests that use it; renaming a
  // function does not.
  SetExportMethod(isolate, exports, "open", &Open);
  SetExportMethod(isolate, exports, "close", &Close);
  SetExportMethod(isolate, exports, "pick", &Pick);
  SetExportMethod(isolate, exports, "pressAccelerator", &PressAccelerator);
  SetExportMethod(isolate, exports, "setCursor", &SetCursor);
  SetExportMethod(isolate, exports, "pressKeyInWindow", &PressKeyInWindow);
  SetExportMethod(isolate, exports, "runners", &Runners);
  SetExportMethod(isolate, exports, "pickInRunner", &PickInRunner);
  SetExportMethod(isolate, exports, "dismissRunner", &DismissRunner);
  SetExportMethod(isolate, exports, "sendKey", &SendKey);
  SetExportMethod(isolate, exports, "menuBar", &ReadMenuBar);
  SetExportMethod(isolate, exports, "movePointerInRunner",
                  &MovePointerInRunner);
}

node::node_module g_menu_test_module =
    VIREO_MODULE_BINDING_RECORD("menu_test",
                                InitializeModuleBinding<&FillMenuTestExports>);

}  // namespace

void RegisterMenuTestControls() {
  RegisterModuleBinding(&g_menu_test_module);
}

}  // namespace vireo
