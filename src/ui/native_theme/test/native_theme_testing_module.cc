// The system's theme inputs for script-level tests: each sets the native-UI
// theme's input; `notify` is the system's notice of a change. Test builds
// only.

#include <node.h>
#include <v8.h>

#include "platform/ui/native_theme/native_theme.h"
#include "src/bridge/module_binding.h"
#include "src/ui/native_theme/native_theme_wrapper.h"

namespace vireo {
namespace {

ui::NativeTheme* Theme() {
  return ui::NativeTheme::GetInstanceForNativeUi();
}

// Writes the flag to both the native-UI and the web instance; the other setters here touch the
// native-UI one alone.
void SetSystemDark(bool dark) {
  Theme()->set_use_dark_colors(dark);
  ui::NativeTheme::GetInstanceForWeb()->set_use_dark_colors(dark);
}

void SetForcedColors(bool forced) {
  Theme()->set_forced_colors(forced);
}

// The cast checks no range, so the script has to pass the numeric value of an enumerator.
void SetContrast(int32_t contrast) {
  Theme()->set_preferred_contrast(
      static_cast<ui::NativeTheme::PreferredContrast>(contrast));
}

// The two numbers belong to different enums, so equal arguments need not mean equal schemes.
void SetColorSchemes(int32_t system, int32_t preferred) {
  Theme()->set_system_color_scheme(
      static_cast<ui::NativeTheme::SystemColorScheme>(system));
  Theme()->set_preferred_color_scheme(
      static_cast<ui::NativeTheme::PreferredColorScheme>(preferred));
}

void SetReducedTransparency(bool reduced) {
  Theme()->set_prefers_reduced_transparency(reduced);
}

void SetSystemDarkMode(bool enabled) {
  Theme()->set_system_dark_mode_enabled(enabled);
}

// Calls the observers of the native-UI instance. NativeThemeWrapper emits its event from a later
// task, so a test has to wait for the event and cannot expect it by the time this returns.
void Notify() {
  Theme()->NotifyOnNativeThemeUpdated();
}

// Reads the instance that NativeThemeWrapper only writes, which lets a test see that an override
// set from script has arrived there.
bool WebThemeDark() {
  return ui::NativeTheme::GetInstanceForWeb()->ShouldUseDarkColors();
}

void FillNativeThemeTestingExports(v8::Isolate* isolate,
                                   v8::Local<v8::Context> /*context*/,
                                   v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setSystemDark", &SetSystemDark);
  SetExportMethod(isolate, exports, "setForcedColors", &SetForcedColors);
  SetExportMethod(isolate, exports, "setContrast", &SetContrast);
  SetExportMethod(isolate, exports, "setColorSchemes", &SetColorSchemes);
  SetExportMethod(isolate, exports, "setReducedTransparency",
                  &SetReducedTransparency);
  SetExportMethod(isolate, exports, "setSystemDarkMode", &SetSystemDarkMode);
  SetExportMethod(isolate, exports, "notify", &Notify);
  SetExportMethod(isolate, exports, "webThemeDark", &WebThemeDark);
}

node::node_module g_native_theme_testing_module = VIREO_MODULE_BINDING_RECORD(
    "native_theme_test",
    InitializeModuleBinding<&FillNativeThemeTestingExports>);

}  // namespace

// The record is a namespace-scope object, so the pointer handed over stays valid for the life of
// the process.
void RegisterNativeThemeTestingModule() {
  RegisterModuleBinding(&g_native_theme_testing_module);
}

}  // namespace vireo
