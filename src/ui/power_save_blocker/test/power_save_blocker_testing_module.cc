// The device stand-in's wake-lock records for script-level tests. Test
// builds only.

#include <node.h>
#include <v8.h>

#include "platform/device/device_service.h"
#include "src/bridge/module_binding.h"
#include "src/ui/power_save_blocker/power_save_blocker_wrapper.h"

namespace vireo {
namespace {

// Both exports are bound straight to the device layer's functions, so nothing is stored or adapted
// here and a script sees their results as converted by the binding.
void FillPowerSaveBlockerTestingExports(v8::Isolate* isolate,
                                        v8::Local<v8::Context> /*context*/,
                                        v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "journal",
                  &device::WakeLockJournalForTesting);
  SetExportMethod(isolate, exports, "providerConnections",
                  &device::WakeLockProviderConnectionsForTesting);
}

// Registered under its own name, apart from "power_save_blocker", so a test can load the real
// module and these records together.
node::node_module g_power_save_blocker_testing_module =
    VIREO_MODULE_BINDING_RECORD(
        "power_save_blocker_test",
        InitializeModuleBinding<&FillPowerSaveBlockerTestingExports>);

}  // namespace

void RegisterPowerSaveBlockerTestingModule() {
  RegisterModuleBinding(&g_power_save_blocker_testing_module);
}

}  // namespace vireo
