/*
 * Publishes the application object to script by two routes: as a property of the app module's
 * exports, and through a getter given to the session wrapper. Both ask the same AppWrapper for its
 * wrapper. Registration only stores the record and the getter; the wrapper is asked for later,
 * when an isolate exists.
 */
#include "src/api/app/app_module.h"

#include <node.h>
#include <v8.h>

#include "platform/base/check.h"
#include "platform/gin/converter.h"
#include "src/api/app/app_names.h"
#include "src/api/app/app_wrapper.h"
#include "src/bridge/module_binding.h"
#include "src/session/session_wrapper.h"

#if defined(VIREO_TESTING)
#include "src/api/app/test/app_test_controls.h"
#include "src/api/app/test/shell_integration_test_controls.h"
#endif

namespace vireo {
namespace {

// The module's exports hold the application object under "app".
void FillAppExports(v8::Isolate* isolate,
                    v8::Local<v8::Context> context,
                    v8::Local<v8::Object> exports) {
  AppWrapper* app = AppWrapper::Get();
  v8::Local<v8::Object> wrapper =
      app->EnsureWrapper(isolate, &AppWrapper::kWrapperInfo);
  // Checked before the weakness is cleared and the object is exported, since both need a wrapper
  // that exists.
  CHECK(!wrapper.IsEmpty());
  // The application object lives as long as the process.
  app->ClearWrapperWeakness();
  // Set gives an empty result when it throws; reading that as false makes the check stop the
  // process.
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, app_names::kAppExport),
                  wrapper)
            .FromMaybe(false));
}

// At namespace scope, so the pointer passed on registration stays valid for the life of the
// process.
node::node_module g_app_module =
    VIREO_MODULE_BINDING_RECORD(app_names::kModuleName,
                                InitializeModuleBinding<&FillAppExports>);

}  // namespace

void RegisterAppModule() {
  RegisterModuleBinding(&g_app_module);
  SessionWrapper::SetAppObjectGetter([](v8::Isolate* isolate) {
    return AppWrapper::Get()->EnsureWrapper(isolate, &AppWrapper::kWrapperInfo);
  });
#if defined(VIREO_TESTING)
  RegisterAppTestControls();
  RegisterShellIntegrationTestControls();
#endif
}

}  // namespace vireo
