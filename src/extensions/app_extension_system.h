#ifndef SRC_EXTENSIONS_APP_EXTENSION_SYSTEM_H_
#define SRC_EXTENSIONS_APP_EXTENSION_SYSTEM_H_

#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_prefs.h"
#include "platform/extensions/browser/extension_system.h"
#include "platform/extensions/browser/user_script_loader.h"
#include "platform/extensions/common/extension_set.h"
#include "src/extensions/app_background_hosts.h"
#include "src/extensions/app_extension_loader.h"

namespace vireo {

// Where a context's extensions keep their storage; only its path for now.
class ValueStoreFactory : public base::RefCountedThreadSafe<ValueStoreFactory> {
 public:
  explicit ValueStoreFactory(const base::FilePath& path) : path_(path) {}
  const base::FilePath& path() const { return path_; }

 private:
  friend class base::RefCountedThreadSafe<ValueStoreFactory>;
  ~ValueStoreFactory() = default;

  const base::FilePath path_;
};

// The extension system of one persistent browser context: its settings,
// loader and registrar, and its ready signal. Made by
// `AppExtensionSystemFactory`; UI thread.
class AppExtensionSystem : public extensions::ExtensionSystem {
 public:
  explicit AppExtensionSystem(content::BrowserContext* context);
  AppExtensionSystem(const AppExtensionSystem&) = delete;
  AppExtensionSystem& operator=(const AppExtensionSystem&) = delete;
  ~AppExtensionSystem() override;

  // The system of `context`; null when it has none.
  static AppExtensionSystem* Get(content::BrowserContext* context);

  // extensions::ExtensionSystem:
  void InitForRegularProfile(bool extensions_enabled) override;
  void FinishInitialization() override;
  bool is_ready() const override { return ready_; }
  void CallWhenReady(base::OnceClosure task) override;
  void LoadExtension(const base::FilePath& folder,
                     int flags,
                     LoadCallback callback) override;
  void ReloadExtension(std::string_view id) override;
  void RemoveExtension(std::string_view id) override;

  // content::KeyedService:
  void Shutdown() override;

  scoped_refptr<ValueStoreFactory> store_factory() const {
    return store_factory_;
  }
  extensions::ExtensionSet GetDependentExtensions(
      const extensions::Extension* extension) const;
  extensions::ExtensionPrefs* extension_prefs() override {
    return prefs_.get();
  }
  AppExtensionLoader* loader() { return loader_.get(); }
  // The scripts extensions add at run time; null before initialisation
  // and after shutdown.
  extensions::UserScriptManager* user_script_manager() override {
    return user_script_manager_.get();
  }
  // Null before initialisation and after shutdown.
  AppBackgroundHosts* background_hosts() { return background_hosts_.get(); }

 private:
  void LoadComponentExtensions();

  raw_ptr<content::BrowserContext> context_;
  std::unique_ptr<extensions::ExtensionPrefs> prefs_;
  std::unique_ptr<AppExtensionLoader> loader_;
  std::unique_ptr<extensions::UserScriptManager> user_script_manager_;
  std::unique_ptr<AppBackgroundHosts> background_hosts_;
  scoped_refptr<ValueStoreFactory> store_factory_;
  bool ready_ = false;
  std::vector<base::OnceClosure> ready_tasks_;
  base::WeakPtrFactory<AppExtensionSystem> weak_factory_{this};
};

// Builds each persistent context's `AppExtensionSystem`. One per process,
// never destroyed.
class AppExtensionSystemFactory : public extensions::ExtensionSystemProvider {
 public:
  static AppExtensionSystemFactory* GetInstance();

  const char* service_name() const;

  // extensions::ExtensionSystemProvider:
  std::unique_ptr<extensions::ExtensionSystem> BuildServiceInstanceFor(
      content::BrowserContext* context) override;

 private:
  AppExtensionSystemFactory() = default;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSION_SYSTEM_H_
