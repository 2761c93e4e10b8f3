// The power monitor's, idle queries' and power supplies' test controls for
// script-level tests. Test builds only.

#include <node.h>
#include <v8.h>

#include <string>

#include "platform/base/power_monitor/power_monitor.h"
#include "platform/ui/base/idle/idle.h"
#include "platform/win/last_input.h"
#include "src/bridge/module_binding.h"
#include "src/ui/power_monitor/power_monitor_wrapper.h"

namespace vireo {
namespace {

using Api = base::PowerMonitorTestApi;

void SetTickCount(uint32_t tick) {
  win::SetTickCountForTesting(tick);
}

void SetLastInputTick(uint32_t tick) {
  win::SetLastInputTickForTesting(tick);
}

void FillPowerMonitorTestingExports(v8::Isolate* isolate,
                                    v8::Local<v8::Context> /*context*/,
                                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setPowerSupplyRoot",
                  &Api::SetPowerSupplyRoot);
  SetExportMethod(isolate, exports, "fireBatteryStatus",
                  &Api::FireBatteryPowerStatus);
  SetExportMethod(isolate, exports, "fireSuspend", &Api::FireSuspend);
  SetExportMethod(isolate, exports, "fireResume", &Api::FireResume);
  SetExportMethod(isolate, exports, "fireThermalState", &Api::FireThermalState);
  SetExportMethod(isolate, exports, "setTickCount", &SetTickCount);
  SetExportMethod(isolate, exports, "setLastInputTick", &SetLastInputTick);
  SetExportMethod(isolate, exports, "clearLastInput",
                  &win::ClearLastInputForTesting);
  SetExportMethod(isolate, exports, "setSessionLocked",
                  &ui::SetSessionLockedForTesting);
}

node::node_module g_power_monitor_testing_module = VIREO_MODULE_BINDING_RECORD(
    "power_monitor_test",
    InitializeModuleBinding<&FillPowerMonitorTestingExports>);

}  // namespace

void RegisterPowerMonitorTestingModule() {
  RegisterModuleBinding(&g_power_monitor_testing_module);
}

}  // namespace vireo
