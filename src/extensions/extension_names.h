#ifndef SRC_EXTENSIONS_EXTENSION_NAMES_H_
#define SRC_EXTENSIONS_EXTENSION_NAMES_H_

#include <cstddef>
#include <string_view>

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

}  // namespace vireo::extension_names

#endif  // SRC_EXTENSIONS_EXTENSION_NAMES_H_
