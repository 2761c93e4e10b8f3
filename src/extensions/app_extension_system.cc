/*
 * Owns the extension services of one context and sets their order of creation and teardown.
 * `InitForRegularProfile` builds the preferences, loader, background hosts and script manager, and
 * only then adds the built-in viewer; loading, reloading and removal are passed on to the loader.
 * Readiness is separate: `FinishInitialization` runs the tasks that `CallWhenReady` has queued.
 * `Shutdown` drops the working services but leaves the preferences to the destructor.
 */
#include "src/extensions/app_extension_system.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/viewer_manifest.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/common/url_constants.h"
#include "src/extensions/extension_names.h"
#include "src/extensions/extension_renderer_link.h"

namespace vireo {

namespace names = extension_names;

namespace {

// Trailing commas, comments and bad characters are read.
constexpr int kViewerManifestParseOptions = 0x34;

}  // namespace

// Only the store factory is made here; the other services stay null until `InitForRegularProfile`.
AppExtensionSystem::AppExtensionSystem(content::BrowserContext* context)
    : context_(context),
      store_factory_(
          base::MakeRefCounted<ValueStoreFactory>(context->GetPath())) {}

AppExtensionSystem::~AppExtensionSystem() {
  weak_factory_.InvalidateWeakPtrs();
  ready_tasks_.clear();
  store_factory_ = nullptr;
  // The usual order of teardown, whether or not `Shutdown` came first, since resetting an empty
  // pointer does nothing. The loader holds a raw pointer to the preferences, so it must go before
  // them.
  background_hosts_.reset();
  user_script_manager_.reset();
  loader_.reset();
  prefs_.reset();
  context_ = nullptr;
}

// static
AppExtensionSystem* AppExtensionSystem::Get(content::BrowserContext* context) {
  // The cast is unchecked and relies on each context's system having been built by the factory
  // below.
  return static_cast<AppExtensionSystem*>(
      extensions::ExtensionSystem::Get(context));
}

void AppExtensionSystem::InitForRegularProfile(bool /*extensions_enabled*/) {
  auto* app_context = static_cast<AppBrowserContext*>(context_);
  prefs_ = std::make_unique<extensions::ExtensionPrefs>(
      app_context->prefs(), browser_context_names::kExtensionSettings);
  loader_ = std::make_unique<AppExtensionLoader>(context_, prefs_.get());
  loader_->registrar()->set_extension_system(this);
  // Starts observing the registry here, ahead of the first extension this method adds.
  background_hosts_ = std::make_unique<AppBackgroundHosts>(context_);
  // Before the renderers' updater: a loaded extension's kept scripts are
  // back when its list is made.
  user_script_manager_ = std::make_unique<extensions::UserScriptManager>(
      // An in-memory context keeps nothing across launches.
      context_, context_->IsOffTheRecord() ? nullptr : prefs_.get(),
      base::BindRepeating(
          [](content::BrowserContext* context) {
            ExtensionRendererUpdater::Get().OnUserScriptsChanged(context);
          },
          context_));
  ExtensionRendererUpdater::Get().Watch(context_);
  // Last, so that the viewer is registered with the loader, hosts, script manager and updater in
  // place. An in-memory context does not get it.
  if (!context_->IsOffTheRecord()) {
    LoadComponentExtensions();
  }
}

void AppExtensionSystem::FinishInitialization() {
  CHECK(!ready_);
  // Set before the tasks run, and the list is moved to a local, so a task may itself call
  // `CallWhenReady`. If task A passes in B, B runs at once inside A, ahead of the tasks still
  // waiting, and the list being walked does not change.
  ready_ = true;
  std::vector<base::OnceClosure> tasks = std::move(ready_tasks_);
  for (base::OnceClosure& task : tasks) {
    std::move(task).Run();
  }
}

void AppExtensionSystem::CallWhenReady(base::OnceClosure task) {
  if (ready_) {
    std::move(task).Run();
    return;
  }
  ready_tasks_.push_back(std::move(task));
}

void AppExtensionSystem::LoadExtension(const base::FilePath& folder,
                                       int flags,
                                       LoadCallback callback) {
  // Loading before initialisation or after shutdown ends the process, whereas reloading and
  // removing are then ignored.
  CHECK(loader_);
  loader_->LoadExtension(folder, flags, std::move(callback));
}

void AppExtensionSystem::ReloadExtension(std::string_view id) {
  if (loader_) {
    loader_->ReloadExtension(id);
  }
}

void AppExtensionSystem::RemoveExtension(std::string_view id) {
  if (loader_) {
    loader_->UnloadExtension(id,
                             extensions::UnloadedExtensionReason::kUninstall);
  }
}

void AppExtensionSystem::Shutdown() {
  // The updater stops watching before the services go. The preferences are kept, so
  // `extension_prefs()` still answers after this.
  ExtensionRendererUpdater::Get().Unwatch(context_);
  background_hosts_.reset();
  user_script_manager_.reset();
  loader_.reset();
}

extensions::ExtensionSet AppExtensionSystem::GetDependentExtensions(
    const extensions::Extension* /*extension*/) const {
  return {};
}

void AppExtensionSystem::LoadComponentExtensions() {
  // A manifest that cannot be read, or is not a dictionary, is logged and the context carries on
  // without the viewer; a missing resources directory below ends the process instead.
  std::optional<base::Value> manifest = base::JSONReader::Read(
      extensions::GetViewerManifestText(), kViewerManifestParseOptions);
  if (!manifest || !manifest->is_dict()) {
    LOG(ERROR) << names::kViewerManifestInvalid;
    return;
  }
  base::FilePath resources;
  CHECK(base::PathService::Get(content::DIR_RESOURCES, &resources));
  base::FilePath root = resources.Append(names::kViewerFolderName);
  std::string error;
  // The dictionary is moved out of `manifest`, which must not be used afterwards. The id is given
  // explicitly rather than left to be worked out.
  scoped_refptr<const extensions::Extension> viewer =
      extensions::Extension::Create(
          root, extensions::ManifestLocation::kComponent,
          std::move(*manifest).TakeDict(), extensions::kRequireKey, &error,
          kPdfViewerExtensionId);
  if (!viewer) {
    LOG(ERROR) << names::kViewerManifestInvalid << " " << error;
    return;
  }
  // Goes straight to the registrar, past `LoadExtension`, so `FinishLoad` records no file access
  // or install time for the viewer.
  loader_->registrar()->AddExtension(std::move(viewer));
}

// static
AppExtensionSystemFactory* AppExtensionSystemFactory::GetInstance() {
  // Initialised once, even with several threads calling. Holding a pointer means that no
  // destructor runs at process exit.
  static AppExtensionSystemFactory* const factory =
      new AppExtensionSystemFactory();
  return factory;
}

const char* AppExtensionSystemFactory::service_name() const {
  return names::kSystemServiceName;
}

std::unique_ptr<extensions::ExtensionSystem>
AppExtensionSystemFactory::BuildServiceInstanceFor(
    content::BrowserContext* context) {
  // Construction alone is not enough for use: `InitForRegularProfile` must follow before
  // `LoadExtension` is called.
  return std::make_unique<AppExtensionSystem>(context);
}

}  // namespace vireo
