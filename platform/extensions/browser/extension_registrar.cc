/*
 * Drives the registry's sets and notices when extensions are added, replaced, reloaded or removed.
 * AddExtension consults the delegate, removes an older version, adds the new one and announces it
 * as loaded and then, once the system is ready, as ready. ReloadExtension removes the extension
 * and hands its path to the delegate. Init and set_extension_system supply the delegate and the
 * system; without them the delegate calls are skipped and the ready notice goes out at once.
 */
#include "platform/extensions/browser/extension_registrar.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/extensions/browser/extension_system.h"

namespace extensions {

ExtensionRegistrar::ExtensionRegistrar(content::BrowserContext* context)
    : context_(context) {}

ExtensionRegistrar::~ExtensionRegistrar() = default;

void ExtensionRegistrar::Init(
    Delegate* delegate,
    bool extensions_enabled,
    const base::CommandLine* /*command_line*/,
    const base::FilePath& install_directory,
    const base::FilePath& unpacked_install_directory) {
  delegate_ = delegate;
  extensions_enabled_ = extensions_enabled;
  install_dir_ = install_directory;
  unpacked_install_dir_ = unpacked_install_directory;
}

void ExtensionRegistrar::AddExtension(
    scoped_refptr<const Extension> extension) {
  CHECK(extension);
  ExtensionRegistry* registry = ExtensionRegistry::Get(context_);
  if (!registry) {
    return;
  }
  scoped_refptr<const Extension> old_version(registry->GetExtensionById(
      extension->id(), ExtensionRegistry::kEverything));
  if (delegate_) {
    delegate_->PreAddExtension(extension.get(), old_version.get());
  }
  // AddEnabled refuses an id already present, so the old version has to go first; the reference in
  // `old_version` keeps it alive meanwhile.
  if (old_version) {
    RemoveExtension(old_version->id(), UnloadedExtensionReason::kUpdate);
  }
  registry->AddEnabled(extension);
  registry->TriggerOnLoaded(extension.get());
  // The system's ready tasks run before the context can go.
  auto ready = base::BindOnce(
      [](content::BrowserContext* context,
         scoped_refptr<const Extension> extension) {
        // The check below compares pointers, not just ids: if version 2 replaced version 1 early,
        // version 1's task finds version 2 and stays silent.
        ExtensionRegistry* registry = ExtensionRegistry::Get(context);
        // An extension unloaded (or replaced) before ready hears nothing.
        if (registry &&
            registry->enabled_extension(extension->id()) == extension.get()) {
          registry->TriggerOnReady(extension.get());
        }
      },
      context_, extension);
  if (system_) {
    system_->CallWhenReady(std::move(ready));
  } else {
    std::move(ready).Run();
  }
}

void ExtensionRegistrar::ReloadExtension(std::string_view id,
                                         LoadErrorBehavior behavior) {
  ExtensionRegistry* registry = ExtensionRegistry::Get(context_);
  if (!registry) {
    return;
  }
  scoped_refptr<const Extension> current(
      registry->GetExtensionById(id, ExtensionRegistry::kEverything));
  if (!current) {
    return;
  }
  // Copied because `id` may view a string that the removal frees.
  std::string kept_id(id);
  base::FilePath path = current->path();
  RemoveExtension(kept_id, UnloadedExtensionReason::kUpdate);
  if (delegate_) {
    delegate_->LoadExtensionForReload(kept_id, path, behavior);
  }
}

void ExtensionRegistrar::RemoveExtension(std::string_view id,
                                         UnloadedExtensionReason reason) {
  ExtensionRegistry* registry = ExtensionRegistry::Get(context_);
  if (!registry) {
    return;
  }
  // Taken before the sets let go, since they may hold the last reference and the notice below
  // still needs the extension. Observers hear it when the id is already out of every set.
  scoped_refptr<const Extension> enabled(registry->enabled_extension(id));
  std::string kept_id(id);
  registry->RemoveEnabled(kept_id);
  registry->RemoveDisabled(kept_id);
  registry->RemoveTerminated(kept_id);
  registry->RemoveBlocklisted(kept_id);
  registry->RemoveBlocked(kept_id);
  if (enabled) {
    registry->TriggerOnUnloaded(enabled.get(), reason);
  }
}

}  // namespace extensions
