/*
 * Connects a renderer to the extension messages of the browser. The constructor registers the
 * interface on the child thread's channel; an arriving extension list goes to the content scripts,
 * and code requests go to the code runner, which works with those same content scripts. The API
 * provider adds the native handler and messaging hooks to script contexts, and the last function
 * builds both extension clients in order.
 */
#include "src/extensions/app_extensions_renderer_client.h"

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/child/child_thread.h"
#include "src/extensions/app_extensions_client.h"
#include "src/extensions/extension_names.h"

namespace vireo {

AppExtensionsRendererClient::AppExtensionsRendererClient() {
  AddAPIProvider(std::make_unique<AppRendererApiProvider>());
  // The dispatcher is a member, so the pointer is good only while this object lives.
  set_dispatcher(&code_runner_);
  // A renderer no browser launched hears of no extensions.
  if (content::ChildThread* thread = content::ChildThread::Get()) {
    thread->channel()->AddAssociatedInterface(
        mojom::ExtensionRendererIpc::Name_,
        base::BindRepeating(
            [](AppExtensionsRendererClient* self,
               mojo::PendingAssociatedEndpoint endpoint) {
              // A receiver must be unbound before Bind, so a new endpoint replaces the earlier
              // connection.
              self->receiver_.reset();
              self->receiver_.Bind(
                  mojo::PendingAssociatedReceiver<mojom::ExtensionRendererIpc>(
                      std::move(endpoint)));
            },
            base::Unretained(this)));
  }
}

void AppExtensionsRendererClient::SetExtensions(const std::string& extensions) {
  content_scripts_.SetExtensions(ParseRendererExtensions(extensions));
}

void AppExtensionsRendererClient::ExecuteCode(int32_t routing_id,
                                              const std::string& request,
                                              ExecuteCodeCallback callback) {
  code_runner_.Execute(routing_id, request, std::move(callback));
}

AppExtensionsRendererClient::~AppExtensionsRendererClient() {
  // The constructor's callback holds an unretained pointer to this object. Registering an empty
  // one under the same name means a later endpoint is dropped rather than bound to a destroyed
  // receiver.
  if (content::ChildThread* thread = content::ChildThread::Get()) {
    thread->channel()->AddAssociatedInterface(
        mojom::ExtensionRendererIpc::Name_,
        base::BindRepeating([](mojo::PendingAssociatedEndpoint) {}));
  }
}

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
  // Each namespace gets a delegate of its own, and both share the one messaging service.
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
  // Both old clients must be gone before new ones are made. Assigning directly would build the new
  // renderer client first and then run the old destructor, whose empty callback would be
  // registered after the new client's. The renderer client also goes first, the reverse of the
  // order of creation.
  renderer_client->reset();
  client->reset();
  *client = std::make_unique<AppExtensionsClient>();
  *renderer_client = std::make_unique<AppExtensionsRendererClient>();
}

}  // namespace vireo
