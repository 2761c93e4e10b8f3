#ifndef SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_
#define SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_

#include "platform/extensions/extensions_client.h"

namespace vireo {

// The runtime's extensions client, owned by the browser main parts and
// installed while they run. UI thread.
// TODO: the extension permissions and manifest features the runtime
// supports, with the extension support itself.
class AppExtensionsClient : public extensions::ExtensionsClient {
 public:
  AppExtensionsClient() = default;
  AppExtensionsClient(const AppExtensionsClient&) = delete;
  AppExtensionsClient& operator=(const AppExtensionsClient&) = delete;
  ~AppExtensionsClient() override = default;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_
