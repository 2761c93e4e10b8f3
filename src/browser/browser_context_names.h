#ifndef SRC_BROWSER_BROWSER_CONTEXT_NAMES_H_
#define SRC_BROWSER_BROWSER_CONTEXT_NAMES_H_

#include <string_view>

namespace vireo::browser_context_names {

// The maximum size of the HTTP cache, a decimal number of bytes.
inline constexpr char kDiskCacheSizeSwitch[] = "disk-cache-size";
static_assert(std::string_view(kDiskCacheSizeSwitch).size() == 15);

// The boolean option that turns a new context's HTTP cache on or off,
// whatever the command line says.
inline constexpr char kCacheOption[] = "cache";
static_assert(std::string_view(kCacheOption).size() == 5);

// Below the storage root: the directory of the persistent named partitions.
inline constexpr char kPartitionsDirectory[] = "Partitions";
static_assert(std::string_view(kPartitionsDirectory).size() == 10);

// Each persistent context's preference file, in its storage directory.
inline constexpr char kPreferencesFileName[] = "Preferences";
static_assert(std::string_view(kPreferencesFileName).size() == 11);

// Preferences every context registers.
inline constexpr char kSelectFileLastDirectory[] = "selectfile.last_directory";
inline constexpr char kDownloadDefaultDirectory[] =
    "download.default_directory";
inline constexpr char kDownloadAutoOpenByType[] = "download.auto_open_by_type";
inline constexpr char kDevToolsLastOpenedDirectory[] =
    "devtools.last_opened_directory";
inline constexpr char kSpellcheckDictionaries[] = "spellcheck.dictionaries";
inline constexpr char kSpellcheckEnabled[] = "browser.enable_spellchecking";
inline constexpr char kMediaDeviceIdSalt[] = "media.device_id_salt_of_pages";
static_assert(std::string_view(kSelectFileLastDirectory).size() == 25);
static_assert(std::string_view(kDownloadDefaultDirectory).size() == 26);
static_assert(std::string_view(kDownloadAutoOpenByType).size() == 26);
static_assert(std::string_view(kDevToolsLastOpenedDirectory).size() == 30);
static_assert(std::string_view(kSpellcheckDictionaries).size() == 23);
static_assert(std::string_view(kSpellcheckEnabled).size() == 28);
static_assert(std::string_view(kMediaDeviceIdSalt).size() == 29);

// The developer-tools front end's settings of the context.
inline constexpr char kDevToolsFrontendSettings[] =
    "devtools.frontend_settings";
static_assert(std::string_view(kDevToolsFrontendSettings).size() == 26);
// The folders the developer tools may use, path to type.
inline constexpr char kDevToolsFileSystemPaths[] = "devtools.file_system_paths";
static_assert(std::string_view(kDevToolsFileSystemPaths).size() == 26);
// The developer tools' own window: x, y, width and height.
inline constexpr char kDevToolsBounds[] = "devtools.bounds";
// The zoom level the front end shows at.
inline constexpr char kDevToolsZoomLevel[] = "devtools.zoom_level";
// Zoom levels of the context's pages, per host and by default.
inline constexpr char kPerHostZoomLevels[] = "partition.per_host_zoom_levels";
inline constexpr char kDefaultZoomLevel[] = "partition.default_zoom_level";
// The accessibility API type chosen on the accessibility page.
inline constexpr char kAccessibilityApiType[] = "accessibility.shown_api_type";
static_assert(std::string_view(kAccessibilityApiType).size() == 28);
// The extension system's settings of a persistent context.
inline constexpr char kExtensionSettings[] = "extensions.settings";

// Keys of the details that permission handlers get.
inline constexpr char kRequestingUrlKey[] = "requestingUrl";
inline constexpr char kIsMainFrameKey[] = "isMainFrame";
inline constexpr char kMediaTypeKey[] = "mediaType";
inline constexpr char kEmbeddingOriginKey[] = "embeddingOrigin";
static_assert(std::string_view(kRequestingUrlKey).size() == 13);
static_assert(std::string_view(kIsMainFrameKey).size() == 11);
static_assert(std::string_view(kMediaTypeKey).size() == 9);
static_assert(std::string_view(kEmbeddingOriginKey).size() == 15);
inline constexpr char kAudioMediaType[] = "audio";
inline constexpr char kVideoMediaType[] = "video";
// Keys of the details a device handler gets.
inline constexpr char kDeviceTypeKey[] = "deviceType";
inline constexpr char kDeviceOriginKey[] = "origin";
inline constexpr char kDeviceKey[] = "device";
static_assert(std::string_view(kDeviceTypeKey).size() == 10);
static_assert(std::string_view(kDeviceOriginKey).size() == 6);
static_assert(std::string_view(kDeviceKey).size() == 6);
// Members of the device records that say which device a grant is for.
inline constexpr char kVendorIdKey[] = "vendorId";
inline constexpr char kProductIdKey[] = "productId";
inline constexpr char kSerialNumberKey[] = "serialNumber";
inline constexpr char kDeviceIdKey[] = "deviceId";

// The answer of a pairing request that nobody handles.
inline constexpr char kPairingConfirmedKey[] = "confirmed";
static_assert(std::string_view(kPairingConfirmedKey).size() == 9);

// The permission type that status questions deny while the application
// has no check handler.
inline constexpr int kDeniedUncheckedPermissionType = 44;

}  // namespace vireo::browser_context_names

#endif  // SRC_BROWSER_BROWSER_CONTEXT_NAMES_H_
