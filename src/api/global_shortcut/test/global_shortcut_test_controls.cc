/*
 * Gives script-level tests direct control of the process's hotkey listener. Most functions pass
 * their arguments straight to one of the listener's testing hooks, while TakeJournal reads back
 * what the listener was asked to do. Nothing is stored here: the state they change belongs to the
 * listener and the platform journal. Registration only links the module record, which names the
 * function that fills the exports.
 */
#include "src/api/global_shortcut/test/global_shortcut_test_controls.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/platform_journal.h"
#include "platform/ui/base/accelerators/global_hotkey_listener.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

bool Press(const ui::Accelerator& accelerator) {
  return ui::GlobalHotkeyListener::Get()->PressForTesting(accelerator);
}

bool QueuePress(const ui::Accelerator& accelerator) {
  return ui::GlobalHotkeyListener::Get()->QueuePressForTesting(accelerator);
}

void DeliverQueuedPresses() {
  ui::GlobalHotkeyListener::Get()->DeliverQueuedPressesForTesting();
}

void HoldElsewhere(const ui::Accelerator& accelerator, bool held) {
  ui::GlobalHotkeyListener::Get()->SetHeldElsewhereForTesting(accelerator,
                                                              held);
}

bool IsHeld(const ui::Accelerator& accelerator) {
  return ui::GlobalHotkeyListener::Get()->IsRegisteredForTesting(accelerator);
}

// Called on the class and not through Get(), so unlike the other controls it needs no listener
// instance.
void SetListenerAbsent(bool absent) {
  ui::GlobalHotkeyListener::SetAbsentForTesting(absent);
}

// The listener's calls since the last read, oldest first.
std::vector<std::string> TakeJournal() {
  std::vector<std::string> calls;
  for (const std::string& entry : base::PlatformJournal::EntriesForTesting()) {
    // Other parts may write to the same journal, so just the entries with this prefix are copied,
    // in the journal's order.
    if (entry.starts_with("hotkeys.")) {
      calls.push_back(entry);
    }
  }
  // Empties the whole journal, including the entries filtered out above. A second read with no
  // listener calls in between returns an empty list.
  base::PlatformJournal::ClearForTesting();
  return calls;
}

void FillGlobalShortcutTestExports(v8::Isolate* isolate,
                                   v8::Local<v8::Context> /*context*/,
                                   v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "press", &Press);
  SetExportMethod(isolate, exports, "queuePress", &QueuePress);
  SetExportMethod(isolate, exports, "deliverQueuedPresses",
                  &DeliverQueuedPresses);
  SetExportMethod(isolate, exports, "holdElsewhere", &HoldElsewhere);
  SetExportMethod(isolate, exports, "isHeld", &IsHeld);
  SetExportMethod(isolate, exports, "setListenerAbsent", &SetListenerAbsent);
  SetExportMethod(isolate, exports, "takeJournal", &TakeJournal);
}

node::node_module g_global_shortcut_test_module = VIREO_MODULE_BINDING_RECORD(
    "global_shortcut_test",
    InitializeModuleBinding<&FillGlobalShortcutTestExports>);

}  // namespace

void RegisterGlobalShortcutTestControls() {
  RegisterModuleBinding(&g_global_shortcut_test_module);
}

}  // namespace vireo
