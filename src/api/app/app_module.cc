#include "src/api/app/app_module.h"

#include <node.h>
#include <v8.h>

#include <string>

#include "src/api/app/app_names.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/browser/app_lifecycle.h"

namespace vireo {
namespace {

// The lifecycle exists for the whole life of the browser process's script.
AppLifecycle& Lifecycle() {
  return *AppLifecycle::Get();
}

v8::Local<v8::Promise> WhenReady(v8::Isolate* isolate) {
  return Lifecycle().GetReadyPromise(isolate);
}

bool IsReady() {
  return Lifecycle().IsReady();
}

void Quit() {
  Lifecycle().RequestQuit();
}

std::string GetName() {
  return AppLifecycle::GetAppName();
}

std::string GetVersion() {
  return AppLifecycle::GetAppVersion();
}

void FillAppExports(v8::Isolate* isolate,
                    v8::Local<v8::Context> /*context*/,
                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, app_names::kWhenReady, &WhenReady);
  SetExportMethod(isolate, exports, app_names::kIsReady, &IsReady);
  SetExportMethod(isolate, exports, app_names::kQuit, &Quit);
  SetExportMethod(isolate, exports, app_names::kGetName, &GetName);
  SetExportMethod(isolate, exports, app_names::kGetVersion, &GetVersion);
}

node::node_module g_app_module =
    VIREO_MODULE_BINDING_RECORD(app_names::kModuleName,
                                InitializeModuleBinding<&FillAppExports>);

}  // namespace

void RegisterAppModule() {
  RegisterModuleBinding(&g_app_module);
}

}  // namespace vireo
