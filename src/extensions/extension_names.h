#ifndef SRC_EXTENSIONS_EXTENSION_NAMES_H_
#define SRC_EXTENSIONS_EXTENSION_NAMES_H_

#include <string_view>

#include "platform/extensions/common/extension.h"
#include "src/common/url_constants.h"

namespace vireo::extension_names {

// The extension records and the runtime name one scheme.
static_assert(std::string_view(extensions::kExtensionScheme) ==
              std::string_view(kRuntimeScheme));

// The loader and the extension system.
inline constexpr char kInstallDirName[] = "Extensions";
inline constexpr char kUnpackedInstallDirName[] = "Unpacked Extension";
// A folder the loader deletes before it reads an extension.
inline constexpr char kReservedFolderName[] = "_reserved";
inline constexpr char kMissingFolderPrefix[] =
    "The folder to load is missing: ";
inline constexpr char kLoadFailedPrefix[] = "Loading from folder: ";
inline constexpr char kLoadFailedWith[] = " failed with: ";
inline constexpr char kWarningPrefix[] = "Warnings while loading folder ";
inline constexpr char kLogSeparator[] = ": ";
inline constexpr char kWarningIndent[] = "  ";
inline constexpr char kPreferencesKey[] = "preferences";
inline constexpr char kInstallTimeKey[] = "install_time";
inline constexpr char kSystemServiceName[] = "AppExtensionSystem";
inline constexpr char kViewerManifestInvalid[] =
    "The viewer's manifest is not valid.";
inline constexpr char kViewerFolderName[] = "pdf";
static_assert(std::string_view(kInstallDirName).size() == 10);
static_assert(std::string_view(kUnpackedInstallDirName).size() == 18);
static_assert(std::string_view(kReservedFolderName).size() == 9);
static_assert(std::string_view(kMissingFolderPrefix).size() == 31);
static_assert(std::string_view(kLoadFailedPrefix).size() == 21);
static_assert(std::string_view(kWarningPrefix).size() == 30);
static_assert(std::string_view(kLogSeparator).size() == 2);
static_assert(std::string_view(kWarningIndent).size() == 2);
static_assert(std::string_view(kPreferencesKey).size() == 11);
static_assert(std::string_view(kInstallTimeKey).size() == 12);
static_assert(std::string_view(kViewerManifestInvalid).size() == 35);
static_assert(std::string_view(kViewerFolderName).size() == 3);

// The management and runtime delegates.
// Five slots: prefix, id, size, match mode, greyscale query.
inline constexpr char kIconUrlPattern[] = "%s%s/%d/%d%s";
inline constexpr char kIconUrlPrefix[] = "vireo-extensions://icon/";
inline constexpr char kIconGreyscaleQuery[] = "?grayscale=true";
inline constexpr char kUpdateCheckLog[] =
    "Checking for extension updates is not supported: none is made.";
inline constexpr char kOpenUrlLog[] =
    "Opening a URL for an extension is not supported now";
inline constexpr char kRestartError[] = "Restarting is not supported for now.";
static_assert(std::string_view(kIconUrlPattern).size() == 12);
static_assert(std::string_view(kIconUrlPrefix).size() == 24);
static_assert(std::string_view(kUpdateCheckLog).size() == 62);
static_assert(std::string_view(kOpenUrlLog).size() == 51);
static_assert(std::string_view(kRestartError).size() == 36);

// The session's extensions object.
inline constexpr char kTypeName[] = "Extensions";
inline constexpr char kLoadExtension[] = "loadExtension";
inline constexpr char kRemoveExtension[] = "removeExtension";
inline constexpr char kGetExtension[] = "getExtension";
inline constexpr char kGetAllExtensions[] = "getAllExtensions";
inline constexpr char kAllowFileAccessOption[] = "allowFileAccess";
inline constexpr char kLoadedEvent[] = "extension-loaded";
inline constexpr char kUnloadedEvent[] = "extension-unloaded";
inline constexpr char kReadyEvent[] = "extension-ready";
inline constexpr char kLoadWarningType[] = "ExtensionLoadWarning";
inline constexpr char kPathNotAbsolute[] =
    "The path given to loadExtension must be absolute, and is not.";
inline constexpr char kInMemorySession[] =
    "An in-memory session cannot have extensions loaded";
static_assert(std::string_view(kTypeName).size() == 10);
static_assert(std::string_view(kLoadedEvent).size() == 16);
static_assert(std::string_view(kUnloadedEvent).size() == 18);
static_assert(std::string_view(kReadyEvent).size() == 15);
static_assert(std::string_view(kLoadWarningType).size() == 20);
static_assert(std::string_view(kPathNotAbsolute).size() == 61);
static_assert(std::string_view(kInMemorySession).size() == 50);

// The keys of an extension's description object.
inline constexpr char kIdKey[] = "id";
inline constexpr char kNameKey[] = "name";
inline constexpr char kVersionKey[] = "version";
inline constexpr char kDescriptionKey[] = "description";
inline constexpr char kPathKey[] = "path";
inline constexpr char kUrlKey[] = "url";
inline constexpr char kManifestKey[] = "manifest";

// The generated page that loads background scripts in order.
inline constexpr char kGeneratedBackgroundPageName[] =
    "_generated_background_page.html";

}  // namespace vireo::extension_names

#endif  // SRC_EXTENSIONS_EXTENSION_NAMES_H_
