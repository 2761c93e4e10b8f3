#ifndef SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_
#define SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_

#include "platform/extensions/extensions_client.h"

namespace vireo {

// The runtime's extensions browser client, made and initialised by the
// browser main parts before the main loop and deleted after the engine's
// threads are gone. UI thread.
// TODO: the browser contexts, resources and process managers it answers
// for, with the extension support itself.
class AppExtensionsBrowserClient : public extensions::ExtensionsBrowserClient {
 public:
  AppExtensionsBrowserClient() = default;
  AppExtensionsBrowserClient(const AppExtensionsBrowserClient&) = delete;
  AppExtensionsBrowserClient& operator=(const AppExtensionsBrowserClient&) =
      delete;
  ~AppExtensionsBrowserClient() override = default;

  void Init() { initialized_ = true; }
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSIONS_BROWSER_CLIENT_H_
