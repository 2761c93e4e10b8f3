#ifndef SRC_EXTENSIONS_APP_EXTENSION_LOADER_H_
#define SRC_EXTENSIONS_APP_EXTENSION_LOADER_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/browser/extension_registrar.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/common/extension.h"

namespace vireo {

// Loads unpacked extensions from folders into one browser context, reloads
// and unloads them. Folder work runs on the extensions' file runner, the
// registration on the UI thread; replies to a loader that is gone are
// dropped.
class AppExtensionLoader : public extensions::ExtensionRegistrar::Delegate {
 public:
  // (extension or null, text): the extension and its warnings, or null
  // and the error.
  using LoadResult =
      std::pair<scoped_refptr<const extensions::Extension>, std::string>;

  // `prefs` outlives the loader.
  AppExtensionLoader(content::BrowserContext* context,
                     extensions::ExtensionPrefs* prefs);
  AppExtensionLoader(const AppExtensionLoader&) = delete;
  AppExtensionLoader& operator=(const AppExtensionLoader&) = delete;
  ~AppExtensionLoader() override;

  // Reads `folder` on the file runner; blocking.
  static LoadResult LoadUnpacked(const base::FilePath& folder, int flags);

  void LoadExtension(const base::FilePath& folder,
                     int flags,
                     extensions::ExtensionSystem::LoadCallback callback);
  void ReloadExtension(std::string_view id);
  void UnloadExtension(std::string_view id,
                       extensions::UnloadedExtensionReason reason);

  extensions::ExtensionRegistrar* registrar() { return registrar_.get(); }

  // extensions::ExtensionRegistrar::Delegate:
  void PreAddExtension(const extensions::Extension* extension,
                       const extensions::Extension* old_version) override;
  void LoadExtensionForReload(
      std::string_view id,
      const base::FilePath& path,
      extensions::ExtensionRegistrar::LoadErrorBehavior behavior) override;

 private:
  void FinishLoad(extensions::ExtensionSystem::LoadCallback callback,
                  LoadResult result);
  void FinishReload(const std::string& old_id, LoadResult result);

  raw_ptr<content::BrowserContext> context_;
  raw_ptr<extensions::ExtensionPrefs> prefs_;
  std::unique_ptr<extensions::ExtensionRegistrar> registrar_;
  bool reload_scheduled_ = false;
  base::WeakPtrFactory<AppExtensionLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSION_LOADER_H_
