#include "src/net/protocol_module.h"

#include <node.h>
#include <v8.h>

#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/net/privileged_schemes.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/protocol_names.h"
#include "src/net/protocol_wrapper.h"

namespace vireo {

namespace names = protocol_names;

namespace {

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

}  // namespace

void RegisterProtocolModule() {
  SchemeHandlerRegistry::SetLoaderFactoryMakers(
      &CreateFileUrlLoaderFactory, &CreateProtocolHandlerLoaderFactory);
  RegisterModuleBinding(&g_protocol_module);
}

}  // namespace vireo
