#include "src/extensions/app_extensions_renderer_client.h"

#include <memory>

#include "src/extensions/app_extensions_client.h"
#include "src/extensions/extension_names.h"

namespace vireo {

AppExtensionsRendererClient::AppExtensionsRendererClient() {
  AddAPIProvider(std::make_unique<AppRendererApiProvider>());
  set_dispatcher(&content_scripts_);
}

AppExtensionsRendererClient::~AppExtensionsRendererClient() = default;

int AppExtensionsRendererClient::GetLowestIsolatedWorldId() const {
  return extension_names::kExtensionWorldIdBase;
}

void AppRendererApiProvider::RegisterNativeHandlers(
    extensions::ModuleSystem* module_system,
    extensions::ScriptContext* context) {
  module_system->RegisterNativeHandler(
      extension_names::kNativeHandlerName,
      std::make_unique<extensions::NativeHandler>(context));
}

void AppRendererApiProvider::AddBindingsSystemHooks(
    extensions::APIBindingsSystem* bindings_system) {
  for (const char* api : {extension_names::kExtensionNamespace,
                          extension_names::kTabsNamespace}) {
    bindings_system->RegisterHooksDelegate(
        api, std::make_unique<extensions::MessagingHooksDelegate>(
                 bindings_system->messaging_service()));
  }
}

void MakeAppExtensionClients(
    std::unique_ptr<extensions::ExtensionsClient>* client,
    std::unique_ptr<extensions::ExtensionsRendererClient>* renderer_client) {
  renderer_client->reset();
  client->reset();
  *client = std::make_unique<AppExtensionsClient>();
  *renderer_client = std::make_unique<AppExtensionsRendererClient>();
}

}  // namespace vireo
