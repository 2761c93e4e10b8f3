#ifndef SRC_EXTENSIONS_APP_EXTENSIONS_RENDERER_CLIENT_H_
#define SRC_EXTENSIONS_APP_EXTENSIONS_RENDERER_CLIENT_H_

#include <memory>
#include <string>

#include "platform/extensions/extensions_client.h"
#include "platform/extensions/renderer/extensions_renderer_client.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/extension_ipc.h"
#include "src/extensions/content_script_injector.h"
#include "src/extensions/frame_code_runner.h"

namespace vireo {

// The runtime's extensions client in a renderer: content scripts use
// isolated worlds from 1048576 up, and the document stages go to the
// dispatcher, which learns the process's extensions from the browser.
// Owned by the renderer client.
class AppExtensionsRendererClient : public extensions::ExtensionsRendererClient,
                                    public mojom::ExtensionRendererIpc {
 public:
  AppExtensionsRendererClient();
  ~AppExtensionsRendererClient() override;

  int GetLowestIsolatedWorldId() const override;

  // The content scripts of the renderer's frames.
  ContentScriptInjector& content_scripts() { return content_scripts_; }

  // mojom::ExtensionRendererIpc:
  void SetExtensions(const std::string& extensions) override;
  void ExecuteCode(int32_t routing_id,
                   const std::string& request,
                   ExecuteCodeCallback callback) override;

 private:
  ContentScriptInjector content_scripts_;
  FrameCodeRunner code_runner_{&content_scripts_};
  mojo::AssociatedReceiver<mojom::ExtensionRendererIpc> receiver_{this};
};

// The runtime's renderer APIs: the frame's native handler and the hooks of
// the "extension" and "tabs" namespaces. Stateless.
class AppRendererApiProvider
    : public extensions::ExtensionsRendererAPIProvider {
 public:
  void RegisterNativeHandlers(extensions::ModuleSystem* module_system,
                              extensions::ScriptContext* context) override;
  void AddBindingsSystemHooks(
      extensions::APIBindingsSystem* bindings_system) override;
};

// Makes a renderer's extension clients: `AppExtensionsClient` first, then
// the renderer client with its providers.
void MakeAppExtensionClients(
    std::unique_ptr<extensions::ExtensionsClient>* client,
    std::unique_ptr<extensions::ExtensionsRendererClient>* renderer_client);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSIONS_RENDERER_CLIENT_H_
