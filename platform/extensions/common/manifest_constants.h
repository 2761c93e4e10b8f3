/*
 * Gives the manifest's key names and the texts of its errors and warnings one shared spelling.
 * Code that reads the manifest looks values up by the manifest_keys constants, and the same
 * constants are quoted in messages, so a message names the key just as the manifest writes it.
 * Keys that IsKnownManifestKey lacks, such as "js" or "matches", are not top-level keys. A new
 * top-level key needs both a constant here and an entry in that function's table.
 */
#ifndef PLATFORM_EXTENSIONS_COMMON_MANIFEST_CONSTANTS_H_
#define PLATFORM_EXTENSIONS_COMMON_MANIFEST_CONSTANTS_H_

#include <string>
#include <string_view>

namespace extensions {

namespace manifest_keys {
inline constexpr char kAllFrames[] = "all_frames";
inline constexpr char kAuthor[] = "author";
inline constexpr char kBackground[] = "background";
// This and the next three are not in the table of top-level keys, so at the top level they count
// as unknown.
inline constexpr char kBackgroundPage[] = "page";
inline constexpr char kBackgroundPersistent[] = "persistent";
inline constexpr char kBackgroundScripts[] = "scripts";
inline constexpr char kBackgroundWorker[] = "service_worker";
inline constexpr char kContentScripts[] = "content_scripts";
inline constexpr char kContentSecurityPolicy[] = "content_security_policy";
inline constexpr char kCss[] = "css";
inline constexpr char kDefaultLocale[] = "default_locale";
inline constexpr char kDescription[] = "description";
inline constexpr char kDevtoolsPage[] = "devtools_page";
inline constexpr char kExcludeMatches[] = "exclude_matches";
inline constexpr char kHomepageUrl[] = "homepage_url";
inline constexpr char kHostPermissions[] = "host_permissions";
inline constexpr char kIcons[] = "icons";
inline constexpr char kJs[] = "js";
inline constexpr char kKey[] = "key";
inline constexpr char kManifestVersion[] = "manifest_version";
inline constexpr char kMatches[] = "matches";
inline constexpr char kMimeTypes[] = "mime_types";
// The page, inside the extension, that shows responses of its MIME types.
inline constexpr char kMimeTypesHandler[] = "mime_types_handler";
inline constexpr char kName[] = "name";
inline constexpr char kOfflineEnabled[] = "offline_enabled";
inline constexpr char kOptionalPermissions[] = "optional_permissions";
inline constexpr char kPermissions[] = "permissions";
inline constexpr char kResources[] = "resources";
inline constexpr char kRunAt[] = "run_at";
inline constexpr char kShortName[] = "short_name";
inline constexpr char kVersion[] = "version";
inline constexpr char kVersionName[] = "version_name";
inline constexpr char kWebAccessibleResources[] = "web_accessible_resources";
}  // namespace manifest_keys

namespace manifest_errors {
// Not an error text but the file name that LoadManifest appends to the extension folder.
inline constexpr char kManifestFilename[] = "manifest.json";
inline constexpr char kManifestUnreadable[] =
    "The manifest file is missing or cannot be read.";
// Ends in a colon and a space because LoadManifest appends the JSON parser's own message.
inline constexpr char kManifestParseError[] =
    "The manifest is not valid JSON: ";
inline constexpr char kManifestNotDictionary[] =
    "The manifest is not a JSON object.";
// The two halves go around a key: with "name" between them the text reads "The manifest value
// 'name' is missing or invalid."
inline constexpr char kMissingKeyStart[] = "The manifest value '";
inline constexpr char kMissingKeyEnd[] = "' is missing or invalid.";
inline constexpr char kInvalidManifestVersion[] =
    "The manifest version must be 2 or 3.";
inline constexpr char kBackgroundPageAndScripts[] =
    "A background names both a page and scripts.";
inline constexpr char kInvalidContentScript[] =
    "A content-script entry is invalid.";
inline constexpr char kInvalidWebAccessible[] =
    "The web-accessible resources are invalid.";
// Opens a message of five pieces, joined in CheckNamedFile: "Could not load the file 'a.js' named
// by 'content_scripts'." The quotes are split between the pieces, so changing one means checking
// its neighbours.
inline constexpr char kFileMissingStart[] = "Could not load the file '";
// With its end piece this reads "The file '../a.js' lies outside the extension folder."
inline constexpr char kFileOutsideStart[] = "The file '";
inline constexpr char kFileOutsideEnd[] =
    "' lies outside the extension folder.";
inline constexpr char kFileNamedBy[] = "' named by '";
inline constexpr char kFileNamedByEnd[] = "'.";
inline constexpr char kServiceWorkerNotRun[] =
    "Background service workers are not run: the background is ignored.";
// The warning for a manifest key the system does not know; "%s" is the key.
inline constexpr char kUnknownKeyFormat[] = "Manifest key '%s' is not known";
// The length is 14 characters before "%s", 2 for "%s" itself and 14 after. An edit that changes
// the length must change this number too.
static_assert(std::string_view(kUnknownKeyFormat).size() == 30);
}  // namespace manifest_errors

// Whether the system reads `key` at the manifest's top level.
bool IsKnownManifestKey(std::string_view key);
// The unknown-key warning for `key`.
std::string FormatUnknownKeyWarning(std::string_view key);

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_MANIFEST_CONSTANTS_H_
