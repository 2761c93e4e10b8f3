#ifndef SRC_EXTENSIONS_APP_BACKGROUND_HOSTS_H_
#define SRC_EXTENSIONS_APP_BACKGROUND_HOSTS_H_

#include <map>
#include <string>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/network/url/gurl.h"

namespace content {
class WebContents;
}

namespace vireo {

class WebContentsWrapper;

// The background pages of one context's extensions: once an extension with
// a background page or scripts is ready, its page loads in a hidden
// contents of its own (a renderer process of its own); unloading the
// extension, or reloading it, closes the page. UI thread.
class AppBackgroundHosts : public extensions::ExtensionRegistryObserver {
 public:
  explicit AppBackgroundHosts(content::BrowserContext* context);
  AppBackgroundHosts(const AppBackgroundHosts&) = delete;
  AppBackgroundHosts& operator=(const AppBackgroundHosts&) = delete;
  ~AppBackgroundHosts() override;

  // The URL a background loads: its page, or the made page of its scripts.
  static GURL GetBackgroundURL(const extensions::Extension& extension);

  // The background contents of `id`; null for none.
  content::WebContents* GetBackgroundContents(const std::string& id) const;

  // extensions::ExtensionRegistryObserver:
  void OnExtensionReady(content::BrowserContext* context,
                        const extensions::Extension* extension) override;
  void OnExtensionUnloaded(content::BrowserContext* context,
                           const extensions::Extension* extension,
                           extensions::UnloadedExtensionReason reason) override;

  // Closes every page (the context goes).
  void CloseAll();

 private:
  void Close(const std::string& id);

  raw_ptr<content::BrowserContext> context_;
  std::map<std::string, base::WeakPtr<WebContentsWrapper>> hosts_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_BACKGROUND_HOSTS_H_
