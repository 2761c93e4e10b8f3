#ifndef SRC_EXTENSIONS_EXTENSION_NAMES_H_
#define SRC_EXTENSIONS_EXTENSION_NAMES_H_

#include <cstddef>
#include <string_view>

#include "platform/extensions/common/extension.h"
#include "src/common/url_constants.h"

// Names and texts of the runtime's extension support. One constant per
// text.
namespace vireo::extension_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// --- Extension API functions, features and renderer bindings ---

// The functions the runtime accepts without carrying them out, with the
// line each logs, in registration order.
struct StubbedFunctionText {
  std::string_view name;
  std::string_view log_line;
};
inline constexpr StubbedFunctionText kStubbedFunctions[] = {
    {"browserAction.setTitle",
     "browserAction.setTitle: action titles not shown"},
    {"browserAction.setIcon",
     "browserAction.setIcon: action icons never shown"},
    {"browserAction.setPopup",
     "browserAction.setPopup: action pop-ups never shown"},
    {"browserAction.setBadgeText",
     "browserAction.setBadgeText: action badges not shown"},
    {"browserAction.enable",
     "browserAction.enable: the action button isn't shown"},
    {"browserAction.disable",
     "browserAction.disable: the action button is never shown"},
    {"browserAction.setBadgeBackgroundColor",
     "browserAction.setBadgeBackgroundColor: action badges are not shown"},
    {"browserAction.setBadgeTextColor",
     "browserAction.setBadgeTextColor: action badges are not shown"},
    {"browserAction.getTitle",
     "browserAction.getTitle: action titles are not shown"},
    {"browserAction.getPopup",
     "browserAction.getPopup: action pop-ups are never opened"},
    {"browserAction.openPopup",
     "browserAction.openPopup: action pop-ups never opened"},
};
static_assert(std::size(kStubbedFunctions) == 11);
static_assert(Length(kStubbedFunctions[0].log_line) == 47 &&
              Length(kStubbedFunctions[1].log_line) == 47 &&
              Length(kStubbedFunctions[2].log_line) == 50 &&
              Length(kStubbedFunctions[3].log_line) == 51 &&
              Length(kStubbedFunctions[4].log_line) == 51 &&
              Length(kStubbedFunctions[5].log_line) == 55 &&
              Length(kStubbedFunctions[6].log_line) == 66 &&
              Length(kStubbedFunctions[7].log_line) == 60 &&
              Length(kStubbedFunctions[8].log_line) == 51 &&
              Length(kStubbedFunctions[9].log_line) == 55 &&
              Length(kStubbedFunctions[10].log_line) == 52);

// The product the extension system is told it runs in.
inline constexpr char kProductName[] = "app_shell";
static_assert(Length(kProductName) == 9);

// The store and update URLs the engine asks for: reserved names, never
// fetched.
inline constexpr const char* kClientUrls[] = {
    "https://extensions.vireo.invalid/",
    "https://extensions.vireo.invalid/detail/",
    "https://extensions.vireo.invalid/update",
};
static_assert(std::size(kClientUrls) == 3);
static_assert(Length(kClientUrls[0]) <= 47 && Length(kClientUrls[1]) <= 47 &&
              Length(kClientUrls[2]) <= 47);

// Manifest keys with handlers of the runtime's own.
inline constexpr char kDevtoolsPageKey[] = "devtools_page";
static_assert(Length(kDevtoolsPageKey) == 13);

// The answer to a call of a function that exists in no table.
inline constexpr char kUnknownFunctionError[] = "Unknown function: ";
// The answer to a call whose arguments do not have the function's form.
inline constexpr char kInvalidArgumentsError[] = "Invalid arguments.";

// The lowest isolated world id of extensions' content scripts: an
// extension's world is this plus its index in the process.
inline constexpr int kExtensionWorldIdBase = 1048576;
static_assert(kExtensionWorldIdBase == 0x100000);
// The native handler every extension script context gets.
inline constexpr char kNativeHandlerName[] = "extension_frame_page";
static_assert(Length(kNativeHandlerName) == 20 &&
              std::string_view(kNativeHandlerName).ends_with("page"));
// The API namespaces with script hooks of their own, in hook order.
inline constexpr char kExtensionNamespace[] = "extension";
inline constexpr char kTabsNamespace[] = "tabs";
static_assert(Length(kExtensionNamespace) == 9 && Length(kTabsNamespace) == 4);

// The folder, relative to the packed resources, that holds the built-in
// viewer's files.
inline constexpr char kComponentResourceRoot[] =
    "vireo/extensions/resources/pdf_viewer/html";
static_assert(Length(kComponentResourceRoot) == 42);

// --- end of the extension API block ---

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

// The built-in PDF plugin the document viewer serves.
inline constexpr char kBuiltInPdfPluginName[] = "Built-in PDF Viewer";
inline constexpr char kPdfMimeType[] = "application/pdf";
static_assert(std::string_view(kPdfMimeType).size() == 15);
inline constexpr char kPdfFileExtension[] = "pdf";
inline constexpr char kPdfMimeTypeDescription[] = "Portable Document Format";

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
