#include "src/utility/test/utility_testing_module.h"

#include <node.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "src/bridge/module_binding.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

// Misuses the engine's interface, which the engine reports as a fatal error
// to the isolate's handler.
void HitFatalError() {
  v8::MaybeLocal<v8::Value> nothing;
  (void)nothing.ToLocalChecked();
}

bool HasUrlLoaderFactory() {
  return UtilityNetworkBundle::Get()->HasSharedUrlLoaderFactory();
}

bool AnswersAuthenticationInMain() {
  return UtilityNetworkBundle::Get()->GetUseOwnObserver();
}

void FillTestingExports(v8::Isolate* isolate,
                        v8::Local<v8::Context> /*context*/,
                        v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "hitFatalError", &HitFatalError);
  SetExportMethod(isolate, exports, "hasUrlLoaderFactory",
                  &HasUrlLoaderFactory);
  SetExportMethod(isolate, exports, "answersAuthenticationInMain",
                  &AnswersAuthenticationInMain);
}

node::node_module g_utility_testing_module =
    VIREO_MODULE_BINDING_RECORD("utility_test",
                                InitializeModuleBinding<&FillTestingExports>);

}  // namespace

void RegisterUtilityTestingModule() {
  RegisterModuleBinding(&g_utility_testing_module);
}

}  // namespace vireo
