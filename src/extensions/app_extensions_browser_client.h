#ifndef SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_
#define SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_

#include <memory>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/extensions_client.h"
#include "platform/network/url/gurl.h"

namespace extensions {
class Extension;
class ExtensionSystemProvider;
}  // namespace extensions

namespace vireo {

class AppExtensionWebContentsObserver;
class AppMessagingDelegate;
class AppRuntimeApiDelegate;

// The runtime's extensions browser client, made and initialised by the
// browser main parts before the main loop and deleted after the engine's
// threads are gone: how contexts relate, where extension resources come
// from, the delegates, and events to every context. UI thread, but for
// `BroadcastEventToRenderers`.
class AppExtensionsBrowserClient : public extensions::ExtensionsBrowserClient {
 public:
  // Answers an extension resource inside the resources folder: (folder of
  // the extension's resources, path relative to it) -> resource id, or 0.
  using ComponentResourceLookup = int (*)(const base::FilePath& extension_path,
                                          const base::FilePath& relative_path);

  AppExtensionsBrowserClient();
  AppExtensionsBrowserClient(const AppExtensionsBrowserClient&) = delete;
  AppExtensionsBrowserClient& operator=(const AppExtensionsBrowserClient&) =
      delete;
  ~AppExtensionsBrowserClient() override;

  // Makes the delegates, replacing earlier ones.
  void Init();
  bool initialized() const { return initialized_; }

  // extensions::ExtensionsBrowserClient:
  extensions::ExtensionSystemProvider* GetExtensionSystemFactory() override;
  void CreateExtensionWebContentsObserver(
      content::WebContents* contents) override;
  content::BrowserContext* GetOriginalContext(
      content::BrowserContext* context) override;
  bool IsValidContext(content::BrowserContext* context) override;
  bool IsShuttingDown() override;

  bool IsSameContext(content::BrowserContext* first,
                     content::BrowserContext* second) const;
  content::BrowserContext* GetContextRedirectedToOriginal(
      content::BrowserContext* context);
  // None for an off-the-record context.
  content::BrowserContext* GetContextOwnInstance(
      content::BrowserContext* context);
  // The path of `url` relative to the extension when it is a component
  // resource under the resources folder, with its id; else "" and 0.
  base::FilePath GetBundleResourcePath(const GURL& url,
                                       const base::FilePath& extension_path,
                                       int* resource_id) const;
  void set_component_resource_lookup(ComponentResourceLookup lookup) {
    component_resource_lookup_ = lookup;
  }
  std::unique_ptr<AppRuntimeApiDelegate> CreateRuntimeAPIDelegate(
      content::BrowserContext* context) const;
  AppExtensionWebContentsObserver* GetExtensionWebContentsObserver(
      content::WebContents* contents) const;
  AppMessagingDelegate* GetMessagingDelegate();
  // Any thread: hops to the UI thread, then reaches the event router of
  // every registered context that has an extension system, once each.
  void BroadcastEventToRenderers(int histogram_value,
                                 const std::string& event_name,
                                 base::Value::List args,
                                 bool dispatch_to_off_the_record);
  std::string GetApplicationLocale() const;
  // Made by `Init`.
  extensions::ProcessManagerDelegate* GetProcessManagerDelegate() override;
  // Made at the first request, then the same one.
  extensions::KioskDelegate* GetKioskDelegate() override;

 private:
  bool initialized_ = false;
  std::unique_ptr<AppMessagingDelegate> messaging_delegate_;
  std::unique_ptr<extensions::ProcessManagerDelegate> process_manager_delegate_;
  std::unique_ptr<extensions::KioskDelegate> kiosk_delegate_;
  ComponentResourceLookup component_resource_lookup_ = nullptr;
};

// Registers the extension system's factory and the runtime's extension
// hooks with the layers below; once, at start-up, after the clients are
// installed. Persistent contexts made before it get their systems now.
void EnsureExtensionServiceFactories();

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_
