// The encryption stand-in's test controls for script-level tests. Test
// builds only.

#include <node.h>
#include <v8.h>

#include "platform/os_crypt/os_crypt.h"
#include "src/bridge/module_binding.h"
#include "src/ui/safe_storage/safe_storage_module.h"

namespace vireo {
namespace {

// The os_crypt test hooks are bound directly, with no wrapper in between, so their own signatures
// decide which arguments a script passes.
void FillSafeStorageTestingExports(v8::Isolate* isolate,
                                   v8::Local<v8::Context> /*context*/,
                                   v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setUnavailable",
                  &os_crypt::SetEncryptionUnavailableForTesting);
  SetExportMethod(isolate, exports, "failNextCall",
                  &os_crypt::FailNextCallForTesting);
}

// Registration hands out this record's address, so it needs static storage; a local record would
// leave a dangling pointer in the bindings.
node::node_module g_safe_storage_testing_module = VIREO_MODULE_BINDING_RECORD(
    "safe_storage_test",
    InitializeModuleBinding<&FillSafeStorageTestingExports>);

}  // namespace

void RegisterSafeStorageTestingModule() {
  RegisterModuleBinding(&g_safe_storage_testing_module);
}

}  // namespace vireo
