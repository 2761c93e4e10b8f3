/*
 * Exposes a fixed set of yes/no answers about compiled-in features to script. Each exported name
 * is paired with an instance of one function template, so an answer is settled at compile time and
 * no state is read when script asks. Registration hands Node.js a static module record, whose
 * initializer fills the exports object.
 */
#include "src/api/build_features/build_features_module.h"

#include <node.h>
#include <v8.h>

#include "src/api/build_features/build_features_names.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

namespace names = build_features_names;

// The answer is a template argument, so each instance is a plain function whose address can be
// exported without captured data.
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

node::node_module g_build_features_module = VIREO_MODULE_BINDING_RECORD(
    build_features_names::kBuildFeaturesModule,
    InitializeModuleBinding<&FillBuildFeaturesExports>);

}  // namespace

void RegisterBuildFeaturesModule() {
  RegisterModuleBinding(&g_build_features_module);
}

}  // namespace vireo
