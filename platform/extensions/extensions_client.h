#ifndef PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_
#define PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_

namespace content {
class BrowserContext;
class WebContents;
}  // namespace content

namespace extensions {

class ExtensionSystemProvider;

// The embedder's answers to the extension system's process-wide questions.
// This build's extension system asks none yet. UI thread.
class ExtensionsClient {
 public:
  virtual ~ExtensionsClient() = default;

  // The installed client, or null. `client` is not owned; it must outlive
  // its installation (install null before deleting it).
  static ExtensionsClient* Get();
  static void Set(ExtensionsClient* client);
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
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_EXTENSIONS_CLIENT_H_
