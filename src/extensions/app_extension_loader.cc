/*
 * Reads unpacked extensions on the file runner and hands the results to a registrar on the calling
 * thread. A first load goes from `LoadExtension` through `LoadUnpacked` to `FinishLoad`, which
 * writes preferences, registers the extension and runs the callback. A reload starts at the
 * registrar, which comes back through `LoadExtensionForReload`; that uses the same reading step
 * but ends in `FinishReload`, which only registers. Weak pointers tie both replies to the loader's
 * life.
 */
#include "src/extensions/app_extension_loader.h"

#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/time/time.h"
#include "platform/extensions/common/file_util.h"
#include "platform/extensions/common/manifest_constants.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace names = extension_names;

AppExtensionLoader::AppExtensionLoader(content::BrowserContext* context,
                                       extensions::ExtensionPrefs* prefs)
    : context_(context),
      prefs_(prefs),
      registrar_(std::make_unique<extensions::ExtensionRegistrar>(context)) {
  // The registrar gets this object as its delegate, so it must not outlive the loader.
  registrar_->Init(this, /*extensions_enabled=*/true,
                   base::CommandLine::ForCurrentProcess(),
                   context->GetPath().Append(names::kInstallDirName),
                   context->GetPath().Append(names::kUnpackedInstallDirName));
}

AppExtensionLoader::~AppExtensionLoader() {
  // Pending replies are cut off first. The registrar goes next, while `prefs_` is still set,
  // because it can call back into `PreAddExtension`, which reads it.
  weak_factory_.InvalidateWeakPtrs();
  registrar_.reset();
  prefs_ = nullptr;
  context_ = nullptr;
}

// static
AppExtensionLoader::LoadResult AppExtensionLoader::LoadUnpacked(
    const base::FilePath& folder,
    int flags) {
  if (!base::DirectoryExists(folder)) {
    return {nullptr, names::kMissingFolderPrefix + folder.AsUTF8Unsafe()};
  }
  // Never followed: a link in its place is only unlinked.
  base::FilePath reserved = folder.Append(names::kReservedFolderName);
  // A link whose target is missing does not count as an existing directory, so links need their
  // own test. Note that loading thereby changes the folder on disk.
  if (base::IsLink(reserved) || base::DirectoryExists(reserved)) {
    base::DeletePathRecursively(reserved);
  }
  std::string error;
  scoped_refptr<const extensions::Extension> extension =
      extensions::file_util::LoadExtension(
          folder, extensions::ManifestLocation::kUnpacked, flags, &error);
  if (!extension) {
    return {nullptr, names::kLoadFailedPrefix + folder.AsUTF8Unsafe() +
                         names::kLoadFailedWith + error};
  }
  // Warnings about unknown manifest keys are only logged; the others are gathered for the caller.
  // With one of each, the text is the prefix line and one indented line; with unknown keys alone
  // it stays empty.
  std::string warnings;
  if (!extension->install_warnings().empty()) {
    std::string prefix = names::kWarningPrefix + folder.AsUTF8Unsafe();
    for (const extensions::InstallWarning& warning :
         extension->install_warnings()) {
      if (warning.message == extensions::FormatUnknownKeyWarning(warning.key)) {
        LOG(WARNING) << prefix << names::kLogSeparator << warning.message;
        continue;
      }
      warnings += names::kWarningIndent + warning.message + "\n";
    }
    if (!warnings.empty()) {
      warnings = prefix + ":\n" + warnings;
    }
  }
  return {std::move(extension), std::move(warnings)};
}

void AppExtensionLoader::LoadExtension(
    const base::FilePath& folder,
    int flags,
    extensions::ExtensionSystem::LoadCallback callback) {
  // `LoadUnpacked` is static and gets copies of its arguments, so it touches no loader state off
  // the UI thread. If the loader goes before the reply, the callback is destroyed without being
  // run.
  extensions::GetExtensionFileTaskRunner()->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&AppExtensionLoader::LoadUnpacked, folder, flags),
      base::BindOnce(&AppExtensionLoader::FinishLoad,
                     weak_factory_.GetWeakPtr(), std::move(callback)));
}

void AppExtensionLoader::ReloadExtension(std::string_view id) {
  bool scheduled = reload_scheduled_;
  reload_scheduled_ = false;
  registrar_->ReloadExtension(
      id, extensions::ExtensionRegistrar::LoadErrorBehavior::kNoisy);
  reload_scheduled_ = scheduled;
}

void AppExtensionLoader::UnloadExtension(
    std::string_view id,
    extensions::UnloadedExtensionReason reason) {
  registrar_->RemoveExtension(id, reason);
}

void AppExtensionLoader::PreAddExtension(
    const extensions::Extension* extension,
    const extensions::Extension* old_version) {
  // Without an old version this is a first add, and only then is the reason cleared; replacing a
  // version leaves the stored reasons alone.
  if (!old_version && prefs_) {
    prefs_->RemoveDisableReason(extension->id(),
                                extensions::kDisableUnknownFromSync);
  }
}

void AppExtensionLoader::LoadExtensionForReload(
    std::string_view id,
    const base::FilePath& path,
    extensions::ExtensionRegistrar::LoadErrorBehavior /*behavior*/) {
  CHECK(!path.empty());
  // The only flag passed is the one for links, so the new extension's creation flags do not carry
  // the file access choice.
  extensions::GetExtensionFileTaskRunner()->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&AppExtensionLoader::LoadUnpacked, path,
                     static_cast<int>(extensions::kFollowSymlinksAnywhere)),
      base::BindOnce(&AppExtensionLoader::FinishReload,
                     weak_factory_.GetWeakPtr(), std::string(id)));
  reload_scheduled_ = true;
}

void AppExtensionLoader::FinishLoad(
    extensions::ExtensionSystem::LoadCallback callback,
    LoadResult result) {
  if (result.first) {
    // Recorded before the registry tells anyone: renderers and the
    // function dispatcher read file access from the preferences, and a
    // reload keeps what the load chose.
    if (prefs_) {
      prefs_->SetAllowFileAccess(
          result.first->id(),
          (result.first->creation_flags() & extensions::kAllowFileAccess) != 0);
    }
    registrar_->AddExtension(result.first);
    if (prefs_) {
      // Written only after registration. The time is a 64-bit count of microseconds, kept as a
      // decimal string because `base::Value` has no 64-bit integer type.
      int64_t now =
          base::Time::Now().ToDeltaSinceWindowsEpoch().InMicroseconds();
      prefs_->UpdateExtensionDictPref(
          result.first->id(), names::kPreferencesKey, names::kInstallTimeKey,
          base::Value(base::NumberToString(now)));
    }
  }
  // Runs on failure too, with a null extension and the error text. It comes last because it moves
  // out of `result`, which the steps above still read, and so that the caller finds the extension
  // already registered.
  std::move(callback).Run(std::move(result.first), std::move(result.second));
}

void AppExtensionLoader::FinishReload(const std::string& /*old_id*/,
                                      LoadResult result) {
  // No preferences are written here, unlike in `FinishLoad`: the file access choice and install
  // time stored by the first load stay as they were.
  if (result.first) {
    registrar_->AddExtension(result.first);
  }
}

}  // namespace vireo
