// The power monitor's, idle queries' and power supplies' test controls for
// script-level tests. Test builds only.

#include <node.h>
#include <v8.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/power_monitor/power_monitor.h"
#include "platform/ui/base/idle/idle.h"
#include "platform/win/last_input.h"
#include "platform/win/session.h"
#include "platform/win/window_world.h"
#include "src/bridge/module_binding.h"
#include "src/ui/power_monitor/power_monitor_wrapper.h"

namespace vireo {
namespace {

using Api = base::PowerMonitorTestApi;

// The count is an unsigned 32-bit number, so a test can place it just below the wrap from
// 4294967295 to 0.
void SetTickCount(uint32_t tick) {
  win::SetTickCountForTesting(tick);
}

void SetLastInputTick(uint32_t tick) {
  win::SetLastInputTickForTesting(tick);
}

// The system reports a change of session `session_id`; the answers of the
// registered windows.
std::vector<int64_t> DeliverSessionChange(uint32_t code, uint32_t session_id) {
  std::vector<int64_t> results;
  // Each LRESULT is widened to int64_t for the conversion to a script array, in the order the
  // results come; no results give an empty array.
  for (LRESULT result : win::DeliverSessionChangeForTesting(code, session_id)) {
    results.push_back(result);
  }
  return results;
}

// The process's session id; a negative one makes the query fail.
void SetProcessSessionId(int64_t session_id) {
  // The 64-bit parameter has room for each DWORD and leaves the negative numbers free to mean
  // failure: -1 becomes nullopt, while 0 is passed on as session id 0. The failing query leads the
  // monitor to treat any session's change as its own.
  win::SetProcessSessionIdForTesting(
      session_id < 0 ? std::nullopt
                     : std::optional<DWORD>(static_cast<DWORD>(session_id)));
}

// Set for one message at a time. The monitor's window procedure returns DefWindowProcW's result,
// so a chosen value lets a test see that the answer was passed through.
void SetDefWindowProcResult(uint32_t message, int64_t result) {
  win::SetDefWindowProcResultForTesting(message, result);
}

// Functions whose types already suit scripts are bound directly; the local ones above adapt
// arguments or results first.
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
  // The returned answers do not show that an event was emitted. The monitor posts lock and unlock
  // as tasks, so a test has to let the task loop run before it expects the listener to be called.
  SetExportMethod(isolate, exports, "deliverSessionChange",
                  &DeliverSessionChange);
  SetExportMethod(isolate, exports, "setProcessSessionId",
                  &SetProcessSessionId);
  SetExportMethod(isolate, exports, "setDefWindowProcResult",
                  &SetDefWindowProcResult);
  SetExportMethod(isolate, exports, "dispatchDepth",
                  &win::DispatchDepthForTesting);
}

// The name differs from the real module's "power_monitor", so both can be registered side by side.
node::node_module g_power_monitor_testing_module = VIREO_MODULE_BINDING_RECORD(
    "power_monitor_test",
    InitializeModuleBinding<&FillPowerMonitorTestingExports>);

}  // namespace

void RegisterPowerMonitorTestingModule() {
  RegisterModuleBinding(&g_power_monitor_testing_module);
}

}  // namespace vireo
