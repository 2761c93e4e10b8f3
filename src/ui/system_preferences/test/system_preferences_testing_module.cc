// The system inputs of the system preferences for script-level tests:
// system colours, broadcasts, the accent value, device access, colour
// notices and animation settings. Test builds only.

#include <node.h>
#include <v8.h>

#include <string>

#include "platform/ui/gfx/animation.h"
#include "platform/ui/gfx/sys_color_change_listener.h"
#include "platform/win/current_user_registry.h"
#include "platform/win/device_access.h"
#include "platform/win/window_class.h"
#include "platform/win/window_world.h"
#include "src/bridge/module_binding.h"
#include "src/ui/system_preferences/system_preferences_wrapper.h"
#include "src/win/system_colors_names.h"

namespace vireo {
namespace {

namespace colors = system_colors_names;

// A COLORREF keeps red in its lowest byte, so pure red is passed as 0x000000FF.
void SetSysColor(int32_t index, uint32_t colorref) {
  win::SetSysColorForTesting(index, colorref);
}

// wparam is a double because a script number may exceed int32_t: 0xFF112233 (4279312947) arrives
// intact, since a double holds whole numbers exactly up to 2^53. It must not be negative, as the
// cast to the unsigned WPARAM is undefined for such values. The lparam is fixed at 0.
int32_t Broadcast(uint32_t message, double wparam) {
  return win::BroadcastMessageForTesting(message, static_cast<WPARAM>(wparam),
                                         0);
}

// A negative value deletes it.
void SetAccentValue(double value) {
  // The double leaves room for the negative marker beside the whole DWORD range: 4294967295 is
  // still stored, and 0 is a stored value, not a deletion.
  if (value < 0) {
    win::DeleteCurrentUserRegistryValueForTesting(colors::kAccentKey,
                                                  colors::kAccentValue);
  } else {
    win::SetCurrentUserRegistryDwordForTesting(
        colors::kAccentKey, colors::kAccentValue, static_cast<DWORD>(value));
  }
}

void SetDeviceAccess(int32_t device_class, int32_t state) {
  win::SetDeviceAccessStateForTesting(device_class, state);
}

int32_t DeviceQueryCount() {
  return win::DeviceAccessQueryCountForTesting();
}

// Counts by window class over the whole z-order. A handle without a record adds 0, because the &&
// yields false before class_name is read.
int32_t ColorWindowCount() {
  int32_t count = 0;
  for (HWND hwnd : win::GetZOrderForTesting()) {
    const win::WindowRecord* record = win::GetWindowRecordForTesting(hwnd);
    count += record && record->class_name == colors::kColorWindowClass;
  }
  return count;
}

void FillSystemPreferencesTestingExports(v8::Isolate* isolate,
                                         v8::Local<v8::Context> /*context*/,
                                         v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setSysColor", &SetSysColor);
  SetExportMethod(isolate, exports, "broadcast", &Broadcast);
  SetExportMethod(isolate, exports, "setAccentValue", &SetAccentValue);
  SetExportMethod(isolate, exports, "setDeviceAccess", &SetDeviceAccess);
  SetExportMethod(isolate, exports, "deviceQueryCount", &DeviceQueryCount);
  SetExportMethod(isolate, exports, "colorWindowCount", &ColorWindowCount);
  // The gfx functions are bound without a local wrapper, so a change to their signatures changes
  // what test scripts must pass.
  SetExportMethod(isolate, exports, "notifyColorChange",
                  &gfx::NotifySysColorChangeForTesting);
  SetExportMethod(isolate, exports, "colorListenerCount",
                  &gfx::SysColorChangeListenerCountForTesting);
  SetExportMethod(isolate, exports, "setRichAnimation",
                  &gfx::Animation::SetRichAnimationForTesting);
  SetExportMethod(isolate, exports, "setReducedMotion",
                  &gfx::Animation::SetPrefersReducedMotionForTesting);
}

// The record's address goes to RegisterModuleBinding, so it needs static storage to outlive that
// call.
node::node_module g_system_preferences_testing_module =
    VIREO_MODULE_BINDING_RECORD(
        "system_preferences_test",
        InitializeModuleBinding<&FillSystemPreferencesTestingExports>);

}  // namespace

// Must run before a script asks for the binding by name.
void RegisterSystemPreferencesTestingModule() {
  RegisterModuleBinding(&g_system_preferences_testing_module);
}

}  // namespace vireo
