#ifndef SRC_API_APP_MODULES_AUTO_UPDATER_NAMES_H_
#define SRC_API_APP_MODULES_AUTO_UPDATER_NAMES_H_

#include <string_view>

namespace vireo::auto_updater_names {

// The module's linked-binding name; its exports' property holding the
// updater object, which is also its property on require('vireo').
inline constexpr char kModuleName[] = "auto_updater";
inline constexpr char kUpdaterExport[] = "autoUpdater";
inline constexpr char kClassName[] = "AutoUpdater";
static_assert(std::string_view(kUpdaterExport).size() == 11);
static_assert(std::string_view(kClassName).size() == 11);

// Events. The error event carries the Error first, without an event object.
inline constexpr char kErrorEvent[] = "error";
inline constexpr char kCheckingForUpdateEvent[] = "checking-for-update";
inline constexpr char kUpdateAvailableEvent[] = "update-available";
inline constexpr char kUpdateNotAvailableEvent[] = "update-not-available";
inline constexpr char kUpdateDownloadedEvent[] = "update-downloaded";
inline constexpr char kBeforeQuitForUpdateEvent[] = "before-quit-for-update";
static_assert(std::string_view(kCheckingForUpdateEvent).size() == 19);
static_assert(std::string_view(kUpdateAvailableEvent).size() == 16);
static_assert(std::string_view(kUpdateNotAvailableEvent).size() == 20);
static_assert(std::string_view(kUpdateDownloadedEvent).size() == 17);
static_assert(std::string_view(kBeforeQuitForUpdateEvent).size() == 22);

// Properties the coded error form adds to its Error.
inline constexpr char kErrorCode[] = "code";
inline constexpr char kErrorDomain[] = "domain";

}  // namespace vireo::auto_updater_names

#endif  // SRC_API_APP_MODULES_AUTO_UPDATER_NAMES_H_
