/*
 * Provides two script modules for tests. One serves a utility child: it raises a fatal engine
 * error on request and reads two settings of the network bundle and the connection type. The other
 * reads the browser's system network context, giving the recorded loader factories and the number
 * of host resolvers. Each fill function puts its functions on the exports object, and each
 * Register function links one module record, so a process gets only the module it registers.
 */
#include "src/utility/test/utility_testing_module.h"

#include <node.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-value.h>

#include <vector>

#include "platform/gin/converter.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/module_binding.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/system_network_manager.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

// Misuses the engine's interface, which the engine reports as a fatal error
// to the isolate's handler.
void HitFatalError() {
  // A default MaybeLocal is empty, and ToLocalChecked on an empty one is fatal in V8. The cast to
  // void only marks the result as unused on purpose.
  v8::MaybeLocal<v8::Value> nothing;
  (void)nothing.ToLocalChecked();
}

bool HasUrlLoaderFactory() {
  return UtilityNetworkBundle::Get()->HasSharedUrlLoaderFactory();
}

// The value is the bundle's own-observer setting, which script reads under the name
// answersAuthenticationInMain.
bool AnswersAuthenticationInMain() {
  return UtilityNetworkBundle::Get()->GetUseOwnObserver();
}

// The child's own notifier's type: 0 (unknown) without one.
int32_t GetConnectionType() {
  return net::NetworkChangeNotifier::GetConnectionType();
}

void FillTestingExports(v8::Isolate* isolate,
                        v8::Local<v8::Context> /*context*/,
                        v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "hitFatalError", &HitFatalError);
  SetExportMethod(isolate, exports, "hasUrlLoaderFactory",
                  &HasUrlLoaderFactory);
  SetExportMethod(isolate, exports, "answersAuthenticationInMain",
                  &AnswersAuthenticationInMain);
  SetExportMethod(isolate, exports, "getConnectionType", &GetConnectionType);
}

node::node_module g_utility_testing_module =
    VIREO_MODULE_BINDING_RECORD("utility_test",
                                InitializeModuleBinding<&FillTestingExports>);

// Gives null when there is no browser process or it has no network manager. The two readers below
// turn null into an empty array and a count of 0, so script needs no special case.
network::mojom::NetworkContext* SystemContext() {
  AppBrowserProcess* browser_process = AppBrowserProcess::Get();
  SystemNetworkManager* manager =
      browser_process ? browser_process->system_network_manager() : nullptr;
  return manager ? manager->GetNetworkContext() : nullptr;
}

// The parameters of every loader factory of the system network context, as
// {processId, blocking, trusted, observer}, oldest first.
v8::Local<v8::Value> GetSystemLoaderFactories(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> records;
  network::mojom::NetworkContext* context = SystemContext();
  if (!context) {
    return v8::Array::New(isolate);
  }
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  for (const network::mojom::URLLoaderFactoryParamsRecord& params :
       context->factory_params()) {
    v8::Local<v8::Object> record = v8::Object::New(isolate);
    // "blocking" is the negation of the stored field: a factory made with
    // disable_opaque_response_blocking set to true, as UtilityChildWrapper asks for, reads as
    // blocking false. The other three fields are passed on unchanged.
    const std::pair<const char*, v8::Local<v8::Value>> fields[] = {
        {"processId", v8::Integer::New(isolate, params.process_id)},
        {"blocking",
         v8::Boolean::New(isolate, !params.disable_opaque_response_blocking)},
        {"trusted", v8::Boolean::New(isolate, params.is_trusted)},
        {"observer",
         v8::Boolean::New(isolate, params.has_url_loader_network_observer)},
    };
    for (const auto& [name, value] : fields) {
      if (!record
               ->CreateDataProperty(current, gin::StringToSymbol(isolate, name),
                                    value)
               .FromMaybe(false)) {
        // The empty handle goes with the exception that made the property fail, so the call gives
        // no partial list.
        return {};
      }
    }
    records.push_back(record);
  }
  // With no factories recorded the size is 0, and script gets an empty array just as it does
  // without a context.
  return v8::Array::New(isolate, records.data(), records.size());
}

// 0 stands both for no context and for a context without resolvers. The size is narrowed to a
// signed 32-bit integer for script.
int32_t GetSystemHostResolverCount() {
  network::mojom::NetworkContext* context = SystemContext();
  return context ? static_cast<int32_t>(context->host_resolver_configs().size())
                 : 0;
}

void FillBrowserTestingExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "getSystemLoaderFactories",
                  &GetSystemLoaderFactories);
  SetExportMethod(isolate, exports, "getSystemHostResolverCount",
                  &GetSystemHostResolverCount);
}

// Registration takes the record by address, so it has static storage and is not a local of the
// function below.
node::node_module g_utility_browser_testing_module =
    VIREO_MODULE_BINDING_RECORD(
        "utility_process_test",
        InitializeModuleBinding<&FillBrowserTestingExports>);

}  // namespace

void RegisterUtilityTestingModule() {
  RegisterModuleBinding(&g_utility_testing_module);
}

void RegisterUtilityBrowserTestingModule() {
  RegisterModuleBinding(&g_utility_browser_testing_module);
}

}  // namespace vireo
