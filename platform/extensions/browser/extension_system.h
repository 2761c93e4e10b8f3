#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_SYSTEM_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/common/extension.h"

namespace extensions {

class ExtensionPrefs;
class UserScriptManager;

// The extension services of one persistent browser context, through which
// the embedder loads, reloads and removes extensions. The embedder's
// subclass comes from the browser client's factory. UI thread.
class ExtensionSystem : public content::KeyedService {
 public:
  // (extension or null, text): the loaded extension and its warnings
  // (possibly ""), or null and the error.
  using LoadCallback =
      base::OnceCallback<void(scoped_refptr<const Extension>, std::string)>;

  // The system of `context`, built on first use by the installed browser
  // client's factory; null without one, for an off-the-record context,
  // and once the context's services are gone.
  static ExtensionSystem* Get(content::BrowserContext* context);

  // Makes the context's services and loads its component extensions.
  virtual void InitForRegularProfile(bool extensions_enabled) = 0;
  // Signals ready (once) and runs the tasks queued for it.
  virtual void FinishInitialization() = 0;
  virtual bool is_ready() const = 0;
  // Runs `task` once the system is ready (at once when it is).
  virtual void CallWhenReady(base::OnceClosure task) = 0;

  virtual void LoadExtension(const base::FilePath& folder,
                             int flags,
                             LoadCallback callback) = 0;
  virtual void ReloadExtension(std::string_view id) = 0;
  virtual void RemoveExtension(std::string_view id) = 0;
  // The context's extension preferences; null before initialisation.
  virtual ExtensionPrefs* extension_prefs() = 0;
  // The scripts extensions add at run time; null when there are none.
  virtual UserScriptManager* user_script_manager() { return nullptr; }
};

// Builds the extension system of a context; the browser client hands it
// out.
class ExtensionSystemProvider {
 public:
  virtual ~ExtensionSystemProvider() = default;
  // Null for a context that gets no system.
  virtual std::unique_ptr<ExtensionSystem> BuildServiceInstanceFor(
      content::BrowserContext* context) = 0;
};

// The one runner of the extensions' blocking file work, in order.
scoped_refptr<base::SequencedTaskRunner> GetExtensionFileTaskRunner();

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_SYSTEM_H_
