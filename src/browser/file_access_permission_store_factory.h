#ifndef SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_
#define SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_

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
};

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_FACTORY_H_
