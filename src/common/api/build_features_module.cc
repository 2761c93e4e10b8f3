/*
 * Registers a linked module whose exports are functions that each return a constant boolean; the
 * module's record ties its name to the function that fills the exports.
 */
#include <node.h>
#include <v8.h>

#include "src/bridge/module_binding.h"
#include "src/common/api/common_api_names.h"
#include "src/common/api/common_modules.h"

namespace vireo {
namespace {

namespace names = common_api_names;

// Each value of `kAnswer` makes a separate plain function, so an export's answer is chosen by the
// address bound to its name, with no state behind it.
template <bool kAnswer>
bool Answer() {
  return kAnswer;
}

void FillBuildFeaturesExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kIsBuiltinSpellCheckerEnabled,
                  &Answer<true>);
  SetExportMethod(isolate, exports, names::kIsPdfViewerEnabled, &Answer<true>);
  SetExportMethod(isolate, exports, names::kIsFakeLocationProviderEnabled,
                  &Answer<false>);
  SetExportMethod(isolate, exports, names::kIsTrayIconEnabled, &Answer<true>);
  SetExportMethod(isolate, exports, names::kIsTestApiEnabled, &Answer<false>);
  SetExportMethod(isolate, exports, names::kIsExtensionsEnabled, &Answer<true>);
}

// Registration passes this record by address, hence its static storage.
node::node_module g_build_features_module = VIREO_MODULE_BINDING_RECORD(
    common_api_names::kBuildFeaturesModule,
    InitializeModuleBinding<&FillBuildFeaturesExports>);

}  // namespace

void RegisterBuildFeaturesModule() {
  RegisterModuleBinding(&g_build_features_module);
}

}  // namespace vireo
