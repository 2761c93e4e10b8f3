// The notification area's, keyboard's, cursor's and screens' test controls
// for script-level tests of the tray module. Test builds only.

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "platform/win/key_state.h"
#include "platform/win/notification_area.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/tray/tray_wrapper.h"

namespace vireo {
namespace {

std::string GuidText(const GUID& guid) {
  char text[37];
  std::snprintf(text, sizeof(text),
                "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1,
                guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

// The icons present, oldest first: id, identity, tooltip, balloon texts and
// flags, and whether an image is set.
v8::Local<v8::Value> ListIcons(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> icons;
  for (const win::NotifyIconState& icon : win::NotifyIconsForTesting()) {
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("id", icon.id);
    if (icon.has_guid) {
      entry.Set("guid", GuidText(icon.guid));
    }
    entry.Set("tip", icon.tip);
    entry.Set("infoTitle", icon.info_title);
    entry.Set("info", icon.info);
    entry.Set("infoFlags", icon.info_flags);
    entry.Set("hasImage", icon.icon != nullptr);
    entry.Set("focused", icon.focused);
    icons.push_back(entry.GetHandle());
  }
  return gin::ConvertToV8(isolate, icons);
}

// The user acts on icon `id` with a mouse or balloon message; false when
// no icon has that id.
bool SendIconMessage(uint32_t id, uint32_t message) {
  for (const win::NotifyIconState& icon : win::NotifyIconsForTesting()) {
    if (icon.id == id) {
      return win::SendIconMessageForTesting(icon.hwnd, id, message);
    }
  }
  return false;
}

// Where every icon sits, in physical pixels; no argument makes the query
// fail.
void SetIconRect(gin::Arguments* args) {
  int32_t rect[4];
  for (int32_t& value : rect) {
    if (!args->GetNext(&value)) {
      win::SetNotifyIconRectForTesting(std::nullopt);
      return;
    }
  }
  win::SetNotifyIconRectForTesting(
      RECT{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]});
}

void SetKeyDown(int32_t virtual_key, bool down) {
  win::SetKeyDownForTesting(virtual_key, down);
}

void SetCursor(int32_t x, int32_t y) {
  display::Screen::GetScreen()->SetCursorScreenPointForTesting({x, y});
}

// One monitor of 1920 x 1080 physical pixels at `dpi`.
void SetMonitorDpi(uint32_t dpi) {
  win::SetMonitorsForTesting({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, dpi}});
}

// Menus now running from notification-area icons: their anchors.
v8::Local<v8::Value> RunningMenus(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> menus;
  for (views::MenuRunner* runner : views::MenuRunner::AllForTesting()) {
    if (!runner->IsRunning() || runner->runs_for_testing().empty()) {
      continue;
    }
    const gfx::Rect& anchor = runner->runs_for_testing().back().anchor;
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("x", anchor.x());
    entry.Set("y", anchor.y());
    menus.push_back(entry.GetHandle());
  }
  return gin::ConvertToV8(isolate, menus);
}

void FillTrayTestingExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "listIcons", &ListIcons);
  SetExportMethod(isolate, exports, "sendIconMessage", &SendIconMessage);
  SetExportMethod(isolate, exports, "setIconRect", &SetIconRect);
  SetExportMethod(isolate, exports, "setKeyDown", &SetKeyDown);
  SetExportMethod(isolate, exports, "setCursor", &SetCursor);
  SetExportMethod(isolate, exports, "setMonitorDpi", &SetMonitorDpi);
  SetExportMethod(isolate, exports, "restartTaskbar",
                  &win::RestartTaskbarForTesting);
  SetExportMethod(isolate, exports, "runningMenus", &RunningMenus);
}

node::node_module g_tray_testing_module = VIREO_MODULE_BINDING_RECORD(
    "tray_test",
    InitializeModuleBinding<&FillTrayTestingExports>);

}  // namespace

void RegisterTrayTestingModule() {
  RegisterModuleBinding(&g_tray_testing_module);
}

}  // namespace vireo
