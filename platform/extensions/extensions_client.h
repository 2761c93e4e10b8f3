#ifndef PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_
#define PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/extensions/extensions_api_provider.h"

class GURL;

namespace content {
class BrowserContext;
class WebContents;
}  // namespace content

namespace extensions {

class Extension;
class ExtensionSystemProvider;

// The embedder's answers on background pages.
class ProcessManagerDelegate {
 public:
  virtual ~ProcessManagerDelegate() = default;
  // Whether `context` runs background pages at all.
  virtual bool AreBackgroundPagesAllowed(
      content::BrowserContext* context) const = 0;
  // Whether `extension`'s background page runs in `context`.
  virtual bool IsExtensionBackgroundPageAllowed(
      content::BrowserContext* context,
      const Extension& extension) const = 0;
  // Whether background pages of extensions loaded at start-up wait.
  virtual bool DeferCreatingStartupBackgroundHosts(
      content::BrowserContext* context) const = 0;
};

// The embedder's answers on kiosk sessions.
class KioskDelegate {
 public:
  virtual ~KioskDelegate() = default;
  // Whether `id` is an app launched as the device's only app.
  virtual bool IsAutoLaunchedKioskApp(const std::string& id) const = 0;
};
class PermissionMessageProvider;

// The embedder's answers to the extension system's process-wide questions,
// and the API providers (in order) that say which APIs, manifest keys and
// permissions exist. UI thread.
class ExtensionsClient {
 public:
  ExtensionsClient();
  virtual ~ExtensionsClient();

  // The installed client, or null. `client` is not owned; it must outlive
  // its installation (install null before deleting it).
  static ExtensionsClient* Get();
  static void Set(ExtensionsClient* client);

  void AddAPIProvider(std::unique_ptr<ExtensionsAPIProvider> provider);
  const std::vector<std::unique_ptr<ExtensionsAPIProvider>>& api_providers()
      const {
    return api_providers_;
  }

  // The first provider's schema of API `name`, or "".
  std::string_view GetAPISchema(std::string_view name) const;

  virtual std::string GetProductName() const { return std::string(); }
  virtual const PermissionMessageProvider& GetPermissionMessageProvider()
      const = 0;
  // Extensions that may script every page.
  virtual void SetScriptingAllowlist(const std::vector<std::string>& /*ids*/) {}
  virtual const std::vector<std::string>& GetScriptingAllowlist() const = 0;
  virtual const GURL& GetWebstoreBaseURL() const = 0;
  virtual const GURL& GetNewWebstoreBaseURL() const = 0;
  virtual const GURL& GetWebstoreUpdateURL() const = 0;
  // Hosts no extension may touch, and hosts every extension may.
  virtual std::set<std::string> GetPolicyBlockedHosts() const { return {}; }
  virtual std::set<std::string> GetPolicyAllowedHosts() const { return {}; }

 private:
  std::vector<std::unique_ptr<ExtensionsAPIProvider>> api_providers_;
};

// The embedder's side of the extension system in the browser process.
class ExtensionsBrowserClient {
 public:
  virtual ~ExtensionsBrowserClient() = default;

  // As `ExtensionsClient::Get` and `Set`.
  static ExtensionsBrowserClient* Get();
  static void Set(ExtensionsBrowserClient* client);

  // What builds each persistent context's extension system; null: no
  // context gets one.
  virtual ExtensionSystemProvider* GetExtensionSystemFactory() {
    return nullptr;
  }
  // Gives `contents` the extension observer it lacks; every new contents
  // gets one.
  virtual void CreateExtensionWebContentsObserver(
      content::WebContents* /*contents*/) {}

  // The context extensions of an off-the-record `context` belong to; the
  // context itself otherwise.
  virtual content::BrowserContext* GetOriginalContext(
      content::BrowserContext* context) {
    return context;
  }
  virtual bool IsValidContext(content::BrowserContext* /*context*/) {
    return false;
  }
  virtual bool IsShuttingDown() { return false; }

  // The locale the application's own pages use.
  virtual std::string GetApplicationLocale() { return "en-US"; }

  // Null: the engine's defaults.
  virtual ProcessManagerDelegate* GetProcessManagerDelegate() {
    return nullptr;
  }
  virtual KioskDelegate* GetKioskDelegate() { return nullptr; }
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_
