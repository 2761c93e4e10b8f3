/*
 * Keeps a hidden contents for each extension with a background, driven by the registry's
 * notifications. A ready notice filters the extension, makes and wraps the contents, records it in
 * `hosts_` under the extension id and starts the load; an unload notice closes it. `hosts_` holds
 * only weak pointers, so a wrapper may be gone while its entry remains, and such an entry counts
 * as no page. Both single and mass closing go through `Close`.
 */
#include "src/extensions/app_background_hosts.h"

#include <v8.h>

#include <memory>
#include <utility>

#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/view_type.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/extensions_client.h"
#include "src/bridge/isolate_host.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/extension_names.h"

namespace vireo {

AppBackgroundHosts::AppBackgroundHosts(content::BrowserContext* context)
    : context_(context) {
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(context_)) {
    registry->AddObserver(this);
  }
}

AppBackgroundHosts::~AppBackgroundHosts() {
  CloseAll();
  if (extensions::ExtensionRegistry* registry =
          extensions::ExtensionRegistry::Get(context_)) {
    registry->RemoveObserver(this);
  }
}

// static
GURL AppBackgroundHosts::GetBackgroundURL(
    const extensions::Extension& extension) {
  const extensions::Extension::Background& background = extension.background();
  if (!background.page.empty()) {
    return extension.GetResourceURL(background.page);
  }
  // Reached only without a page of its own: when an extension names both a page and scripts, the
  // page wins. With neither, the result is an empty URL.
  if (!background.scripts.empty()) {
    return extension.GetResourceURL(
        extension_names::kGeneratedBackgroundPageName);
  }
  return GURL();
}

content::WebContents* AppBackgroundHosts::GetBackgroundContents(
    const std::string& id) const {
  // `find` rather than `operator[]`, so that asking about an unknown id adds no entry.
  auto it = hosts_.find(id);
  return it != hosts_.end() && it->second ? it->second->web_contents()
                                          : nullptr;
}

void AppBackgroundHosts::OnExtensionReady(
    content::BrowserContext* /*context*/,
    const extensions::Extension* extension) {
  if (!extension->has_background_page() || extension->is_component()) {
    return;
  }
  extensions::ExtensionsBrowserClient* client =
      extensions::ExtensionsBrowserClient::Get();
  const extensions::ProcessManagerDelegate* delegate =
      client ? client->GetProcessManagerDelegate() : nullptr;
  // Only a delegate can refuse; without a client or a delegate the page is allowed.
  if (delegate &&
      !delegate->IsExtensionBackgroundPageAllowed(context_, *extension)) {
    return;
  }
  // The entry for this id is overwritten below, which would leave an older page running with
  // nothing here able to close it.
  Close(extension->id());
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  content::WebContents::CreateParams params(context_);
  params.initially_hidden = true;
  std::unique_ptr<content::WebContents> contents =
      content::WebContents::Create(params);
  if (!contents) {
    return;
  }
  extensions::SetViewType(contents.get(),
                          extensions::ViewType::kExtensionBackgroundPage);
  // Taken before the move, which leaves `contents` empty; the pointer is used again once the
  // wrapper exists.
  content::WebContents* raw = contents.get();
  WebContentsWrapper::Created created =
      WebContentsWrapper::CreateForNewContents(
          isolate, std::move(contents),
          WebContentsWrapper::Kind::kBackgroundPage);
  if (!created.second) {
    return;
  }
  // Recorded before the navigation starts, so `GetBackgroundContents` already finds the page while
  // it loads.
  hosts_[extension->id()] = created.second->GetWeakPtr();
  raw->WasHidden();
  if (content::NavigationController* controller = raw->GetController()) {
    content::NavigationController::LoadURLParams load(
        GetBackgroundURL(*extension));
    controller->LoadURLWithParams(load);
  }
}

void AppBackgroundHosts::OnExtensionUnloaded(
    content::BrowserContext* /*context*/,
    const extensions::Extension* extension,
    extensions::UnloadedExtensionReason /*reason*/) {
  Close(extension->id());
}

void AppBackgroundHosts::CloseAll() {
  // `Close` erases the entry, so each round starts again from `begin()` instead of advancing an
  // iterator that is no longer valid.
  while (!hosts_.empty()) {
    Close(hosts_.begin()->first);
  }
}

void AppBackgroundHosts::Close(const std::string& id) {
  auto it = hosts_.find(id);
  if (it == hosts_.end()) {
    return;
  }
  // The entry goes before the wrapper is destroyed, so code that runs during `Destroy` finds no
  // page for this id. `CloseAll` passes the key stored inside the entry itself, so `id` must not
  // be read after the erase.
  base::WeakPtr<WebContentsWrapper> wrapper = std::move(it->second);
  hosts_.erase(it);
  if (wrapper) {
    wrapper->Destroy();
  }
}

}  // namespace vireo
