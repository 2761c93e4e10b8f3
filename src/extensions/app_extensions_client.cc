/*
 * Supplies the extension layer with the runtime's product name, web store URLs, permission
 * messages and scripting allowlist, and registers the API provider on construction. The URLs are
 * built once in the constructor, so the getters can return references that last as long as the
 * client.
 */
#include "src/extensions/app_extensions_client.h"

#include <memory>

#include "platform/base/no_destructor.h"
#include "platform/extensions/common/permissions/permission_message_provider.h"
#include "src/extensions/api/app_extensions_api_provider.h"
#include "src/extensions/extension_names.h"

namespace vireo {

// The URLs are picked by position: 0 the store, 1 the new store, 2 updates. Reordering kClientUrls
// would swap them without a compile error.
AppExtensionsClient::AppExtensionsClient()
    : webstore_base_url_(extension_names::kClientUrls[0]),
      new_webstore_base_url_(extension_names::kClientUrls[1]),
      webstore_update_url_(extension_names::kClientUrls[2]) {
  AddAPIProvider(std::make_unique<AppExtensionsApiProvider>());
}

AppExtensionsClient::~AppExtensionsClient() = default;

std::string AppExtensionsClient::GetProductName() const {
  return extension_names::kProductName;
}

const extensions::PermissionMessageProvider&
AppExtensionsClient::GetPermissionMessageProvider() const {
  // Stateless and shared by every client; made once, thread-safely.
  static base::NoDestructor<extensions::PermissionMessageProvider> provider;
  return *provider;
}

void AppExtensionsClient::SetScriptingAllowlist(
    const std::vector<std::string>& ids) {
  // GetScriptingAllowlist returns a reference to this member, so a caller may pass the same vector
  // back; there is then nothing to copy.
  if (&ids != &scripting_allowlist_) {
    scripting_allowlist_ = ids;
  }
}

const std::vector<std::string>& AppExtensionsClient::GetScriptingAllowlist()
    const {
  return scripting_allowlist_;
}

const GURL& AppExtensionsClient::GetWebstoreBaseURL() const {
  return webstore_base_url_;
}

const GURL& AppExtensionsClient::GetNewWebstoreBaseURL() const {
  return new_webstore_base_url_;
}

const GURL& AppExtensionsClient::GetWebstoreUpdateURL() const {
  return webstore_update_url_;
}

}  // namespace vireo
