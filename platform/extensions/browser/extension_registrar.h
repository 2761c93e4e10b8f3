#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRAR_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRAR_H_

#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/common/extension.h"

namespace base {
class CommandLine;
}

namespace extensions {

class ExtensionSystem;

// Adds extensions to a context's registry and takes them out again,
// asking its delegate before each addition and for each reload. UI thread.
class ExtensionRegistrar {
 public:
  enum class LoadErrorBehavior { kQuiet, kNoisy };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Before `extension` joins the registry; `old_version` is the one it
    // replaces, or null.
    virtual void PreAddExtension(const Extension* extension,
                                 const Extension* old_version) = 0;
    // Loads `id` again from `path` for a reload.
    virtual void LoadExtensionForReload(std::string_view id,
                                        const base::FilePath& path,
                                        LoadErrorBehavior behavior) = 0;
  };

  explicit ExtensionRegistrar(content::BrowserContext* context);
  ExtensionRegistrar(const ExtensionRegistrar&) = delete;
  ExtensionRegistrar& operator=(const ExtensionRegistrar&) = delete;
  ~ExtensionRegistrar();

  void Init(Delegate* delegate,
            bool extensions_enabled,
            const base::CommandLine* command_line,
            const base::FilePath& install_directory,
            const base::FilePath& unpacked_install_directory);

  // Adds `extension` as enabled, replacing (and unloading for update) one
  // of the same id; the loaded notice goes out, and the ready notice once
  // the extension system set here is ready (none set: at once).
  void AddExtension(scoped_refptr<const Extension> extension);
  // Unloads `id` and loads it again through the delegate; nothing for an
  // id not installed.
  void ReloadExtension(std::string_view id, LoadErrorBehavior behavior);
  // Takes `id` out of every set; the unloaded notice goes out when it was
  // enabled.
  void RemoveExtension(std::string_view id, UnloadedExtensionReason reason);

  void set_extension_system(ExtensionSystem* system) { system_ = system; }
  const base::FilePath& install_directory() const { return install_dir_; }
  const base::FilePath& unpacked_install_directory() const {
    return unpacked_install_dir_;
  }
  bool extensions_enabled() const { return extensions_enabled_; }

 private:
  raw_ptr<content::BrowserContext> context_;
  raw_ptr<Delegate> delegate_ = nullptr;
  raw_ptr<ExtensionSystem> system_ = nullptr;
  bool extensions_enabled_ = true;
  base::FilePath install_dir_;
  base::FilePath unpacked_install_dir_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_REGISTRAR_H_
