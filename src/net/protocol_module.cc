/*
 * Connects the script-facing protocol module to the browser's network side. At start-up one call
 * stores function pointers in the scheme handler registry and the browser client, so they can have
 * loader factories made on demand, and links a module record to Node.js. When the module is
 * initialized, its exports object receives the class constructor and two functions that pass
 * script calls on to the privileged-scheme code.
 */
#include "src/net/protocol_module.h"

#include <node.h>
#include <v8.h>

#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/net/intercepted_web_socket.h"
#include "src/net/privileged_schemes.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/protocol_names.h"
#include "src/net/protocol_wrapper.h"
#include "src/net/proxying_url_loader_factory.h"
#include "src/net/web_request_wrapper.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// PeekNext gives an empty handle when script passed no argument. Swapping in undefined means the
// registration code gets a real value to judge instead of a handle it could not touch.
void RegisterSchemesAsPrivileged(gin::Arguments* args) {
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty()) {
    value = v8::Undefined(args->isolate());
  }
  RegisterPrivilegedSchemesBeforeReady(JsErrorRaiser(args->isolate()), value);
}

std::vector<std::string> ReadStandardSchemes() {
  return GetStandardSchemes();
}

void FillProtocolExports(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      ProtocolWrapper::GetConstructor(isolate, context);
  // Set yields Nothing when an exception is pending, and FromMaybe(false) folds that into failure.
  // Returning at once keeps further V8 calls from running on top of that exception, and the two
  // functions are then not exported.
  if (constructor.IsEmpty() ||
      !exports
           ->Set(context, gin::StringToSymbol(isolate, names::kClassName),
                 constructor)
           .FromMaybe(false)) {
    return;
  }
  SetExportMethod(isolate, exports, names::kRegisterPrivileged,
                  base::BindRepeating(&RegisterSchemesAsPrivileged));
  SetExportMethod(isolate, exports, names::kGetStandardSchemes,
                  base::BindRepeating(&ReadStandardSchemes));
}

node::node_module g_protocol_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillProtocolExports>);

// Matches the maker type the browser client stores, so a change of parameters has to be made on
// both sides. The mojo endpoints are move-only and leave here with Create; the handler map and the
// request counter go on as raw pointers.
void MakeProxyingFactory(
    content::BrowserContext* browser_context,
    const ProtocolHandlerMap* intercept_handlers,
    int32_t render_process_id,
    int32_t frame_routing_id,
    uint64_t* request_id_counter,
    std::optional<int64_t> navigation_id,
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
    mojo::PendingRemote<network::mojom::URLLoaderFactory> target,
    mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
        header_client,
    int32_t factory_type) {
  // The factory asks the session's web-request object per request whether
  // any listener is installed.
  ProxyingUrlLoaderFactory::Create(
      WebRequestWrapper::FromBrowserContext(browser_context),
      intercept_handlers, render_process_id, frame_routing_id,
      request_id_counter, navigation_id, std::move(receiver), std::move(target),
      std::move(header_client), factory_type);
}

}  // namespace

// Only addresses are handed over, so no factory is made here. The module record has static
// storage, which lets its address stay valid after this returns.
void RegisterProtocolModule() {
  SchemeHandlerRegistry::SetLoaderFactoryMakers(
      &CreateFileUrlLoaderFactory, &CreateProtocolHandlerLoaderFactory);
  AppBrowserClient::SetUrlLoaderFactoryProxyMaker(&MakeProxyingFactory);
  InstallWebSocketInterception();
  RegisterModuleBinding(&g_protocol_module);
}

}  // namespace vireo
