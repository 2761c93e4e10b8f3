/*
 * Gathers the registration calls of the desktop modules, so that startup code makes one call per
 * kind of process. The browser process gets the full list, a utility process only system
 * preferences, and test builds add matching controls. These functions only forward and keep no
 * state; they must run before Node.js starts, when the bindings are linked.
 */
#include "src/ui/modules/desktop_modules.h"

#include "src/ui/desktop_capturer/desktop_capturer_wrapper.h"
#include "src/ui/dialog/dialog_module.h"
#include "src/ui/methodless_emitter/methodless_emitter_wrapper.h"
#include "src/ui/native_theme/native_theme_wrapper.h"
#include "src/ui/notification/notification_wrapper.h"
#include "src/ui/power_monitor/power_monitor_wrapper.h"
#include "src/ui/power_save_blocker/power_save_blocker_wrapper.h"
#include "src/ui/printing/printing_module.h"
#include "src/ui/safe_storage/safe_storage_module.h"
#include "src/ui/screen/screen_wrapper.h"
#include "src/ui/system_preferences/system_preferences_wrapper.h"
#include "src/ui/tray/tray_wrapper.h"

namespace vireo {

void RegisterDesktopModules() {
  RegisterMethodlessEmitterModule();
  RegisterSafeStorageModule();
  RegisterScreenModule();
  RegisterPowerSaveBlockerModule();
  RegisterPrintingModule();
  RegisterPowerMonitorModule();
  RegisterNativeThemeModule();
  RegisterSystemPreferencesModule();
  RegisterDialogModule();
  RegisterDesktopCaptureModule();
  RegisterTrayModule();
  RegisterNotificationModule();
}

void RegisterDesktopUtilityModules() {
  RegisterSystemPreferencesModule();
}

// Without VIREO_TESTING the body is empty, so the call compiles and does nothing. After the fence,
// the calls follow the order of the browser list; only the methodless emitter has no test
// counterpart.
void RegisterDesktopTestingModules() {
#if defined(VIREO_TESTING)
  RegisterDesktopFenceModule();
  RegisterSafeStorageTestingModule();
  RegisterScreenTestingModule();
  RegisterPowerSaveBlockerTestingModule();
  RegisterPrintingTestingModule();
  RegisterPowerMonitorTestingModule();
  RegisterNativeThemeTestingModule();
  RegisterSystemPreferencesTestingModule();
  RegisterDialogTestingModule();
  RegisterDesktopCaptureTestingModule();
  RegisterTrayTestingModule();
  RegisterNotificationTestingModule();
#endif
}

}  // namespace vireo
