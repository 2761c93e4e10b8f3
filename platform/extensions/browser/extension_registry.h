#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRY_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRY_H_

#include <string>
#include <string_view>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/common/extension_set.h"

namespace extensions {

// Why an extension was unloaded, as the engine numbers it.
enum class UnloadedExtensionReason : int {
  kUndefined = 0,
  kDisable = 1,
  kUpdate = 2,
  kUninstall = 3,
  kTerminate = 4,
  kBlocklist = 5,
  kProfileShutdown = 6,
};

class ExtensionRegistryObserver : public base::CheckedObserver {
 public:
  // `extension` joined the enabled set.
  virtual void OnExtensionLoaded(content::BrowserContext* context,
                                 const Extension* extension) {}
  // `extension` is loaded and its system is ready for it.
  virtual void OnExtensionReady(content::BrowserContext* context,
                                const Extension* extension) {}
  // `extension` left the enabled set.
  virtual void OnExtensionUnloaded(content::BrowserContext* context,
                                   const Extension* extension,
                                   UnloadedExtensionReason reason) {}
};

// The extensions of one browser context, in five sets; notices go out
// synchronously to the observers. UI thread.
class ExtensionRegistry : public content::KeyedService {
 public:
  enum IncludeFlag : int {
    kNone = 0,
    kEnabled = 1 << 0,
    kDisabled = 1 << 1,
    kTerminated = 1 << 2,
    kBlocklisted = 1 << 3,
    kBlocked = 1 << 4,
    kEverything = (1 << 5) - 1,
  };

  explicit ExtensionRegistry(content::BrowserContext* context);
  ExtensionRegistry(const ExtensionRegistry&) = delete;
  ExtensionRegistry& operator=(const ExtensionRegistry&) = delete;
  ~ExtensionRegistry() override;

  // The registry of `context`, made on first use; null once the context's
  // services are gone.
  static ExtensionRegistry* Get(content::BrowserContext* context);

  content::BrowserContext* browser_context() const { return context_; }

  const ExtensionSet& enabled_extensions() const { return enabled_; }
  const ExtensionSet& disabled_extensions() const { return disabled_; }
  const ExtensionSet& terminated_extensions() const { return terminated_; }
  const ExtensionSet& blocklisted_extensions() const { return blocklisted_; }
  const ExtensionSet& blocked_extensions() const { return blocked_; }

  // The union of the five sets.
  ExtensionSet GenerateInstalledExtensionsSet() const;
  // The extension with `id` in one of the sets `include_mask` names.
  const Extension* GetExtensionById(std::string_view id,
                                    int include_mask) const;
  // As `GetExtensionById` with the enabled set only.
  const Extension* enabled_extension(std::string_view id) const {
    return GetExtensionById(id, kEnabled);
  }

  void AddObserver(ExtensionRegistryObserver* observer);
  void RemoveObserver(ExtensionRegistryObserver* observer);

  // The set operations return false when the id already is (or is not) in
  // the set.
  bool AddEnabled(scoped_refptr<const Extension> extension);
  bool RemoveEnabled(std::string_view id);
  bool AddDisabled(scoped_refptr<const Extension> extension);
  bool RemoveDisabled(std::string_view id);
  bool AddTerminated(scoped_refptr<const Extension> extension);
  bool RemoveTerminated(std::string_view id);
  bool AddBlocklisted(scoped_refptr<const Extension> extension);
  bool RemoveBlocklisted(std::string_view id);
  bool AddBlocked(scoped_refptr<const Extension> extension);
  bool RemoveBlocked(std::string_view id);

  void TriggerOnLoaded(const Extension* extension);
  void TriggerOnReady(const Extension* extension);
  void TriggerOnUnloaded(const Extension* extension,
                         UnloadedExtensionReason reason);

 private:
  raw_ptr<content::BrowserContext> context_;
  ExtensionSet enabled_;
  ExtensionSet disabled_;
  ExtensionSet terminated_;
  ExtensionSet blocklisted_;
  ExtensionSet blocked_;
  base::ObserverList<ExtensionRegistryObserver> observers_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRY_H_
