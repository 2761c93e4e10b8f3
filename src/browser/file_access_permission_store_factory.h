#ifndef SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_
#define SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_

#include <cstdint>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/network/url/origin.h"

namespace vireo {

class AppBrowserContext;
class FileAccessPermissionStore;

// Gives each browser context its file-access permission store, made on
// first use and kept as the context's own data; its grants ask the
// context's permission manager (the application's hooks).
class FileAccessPermissionStoreFactory {
 public:
  // Never null for a live context.
  static FileAccessPermissionStore* GetForBrowserContext(
      AppBrowserContext* context);

  // How the stores made from now on put a blocked path to the
  // application (the session's event); handed in at start-up. Without it
  // every blocked path is aborted.
  using RestrictedPrompt =
      void (*)(AppBrowserContext* context,
               const url::Origin& origin,
               const base::FilePath& path,
               bool is_directory,
               base::OnceCallback<void(int32_t answer)> answer);
  static void SetRestrictedPrompt(RestrictedPrompt prompt);
};

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_
