#ifndef SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_
#define SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_

#include <string>
#include <vector>

#include "platform/extensions/extensions_client.h"
#include "platform/network/url/gurl.h"

namespace vireo {

// The runtime's extensions client: made by the browser main parts and by
// each full renderer client, installed while its owner runs. It holds the
// runtime's API provider. UI thread (main thread in a renderer).
class AppExtensionsClient : public extensions::ExtensionsClient {
 public:
  AppExtensionsClient();
  AppExtensionsClient(const AppExtensionsClient&) = delete;
  AppExtensionsClient& operator=(const AppExtensionsClient&) = delete;
  ~AppExtensionsClient() override;

  std::string GetProductName() const override;
  const extensions::PermissionMessageProvider& GetPermissionMessageProvider()
      const override;
  void SetScriptingAllowlist(const std::vector<std::string>& ids) override;
  const std::vector<std::string>& GetScriptingAllowlist() const override;
  const GURL& GetWebstoreBaseURL() const override;
  const GURL& GetNewWebstoreBaseURL() const override;
  const GURL& GetWebstoreUpdateURL() const override;

 private:
  std::vector<std::string> scripting_allowlist_;
  GURL webstore_base_url_;
  GURL new_webstore_base_url_;
  GURL webstore_update_url_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSIONS_CLIENT_H_
