#ifndef SRC_API_APP_APP_NAMES_H_
#define SRC_API_APP_APP_NAMES_H_

#include <string_view>

namespace vireo::app_names {

// The app module's linked-binding name, and the property of its exports
// that holds the application object.
inline constexpr char kModuleName[] = "app";
inline constexpr char kAppExport[] = "app";

// The application object's class name.
inline constexpr char kTypeName[] = "App";
static_assert(std::string_view(kTypeName).size() == 3);

// Methods of the application object.
inline constexpr char kWhenReady[] = "whenReady";
inline constexpr char kIsReady[] = "isReady";
inline constexpr char kQuit[] = "quit";
inline constexpr char kGetName[] = "getName";
inline constexpr char kGetVersion[] = "getVersion";

// Events of the application object, after a fresh event object.
inline constexpr char kBeforeQuitEvent[] = "before-quit";
inline constexpr char kWillQuitEvent[] = "will-quit";
inline constexpr char kWindowAllClosedEvent[] = "window-all-closed";
// With the exit code.
inline constexpr char kQuitEvent[] = "quit";
inline constexpr char kWillFinishLaunchingEvent[] = "will-finish-launching";
// With the launch information.
inline constexpr char kReadyEvent[] = "ready";
// With whether accessibility support is on.
inline constexpr char kAccessibilitySupportChangedEvent[] =
    "accessibility-support-changed";
static_assert(std::string_view(kBeforeQuitEvent).size() == 11);
static_assert(std::string_view(kWillQuitEvent).size() == 9);
static_assert(std::string_view(kWindowAllClosedEvent).size() == 17);
static_assert(std::string_view(kQuitEvent).size() == 4);
static_assert(std::string_view(kWillFinishLaunchingEvent).size() == 21);
static_assert(std::string_view(kReadyEvent).size() == 5);
static_assert(std::string_view(kAccessibilitySupportChangedEvent).size() == 29);

}  // namespace vireo::app_names

#endif  // SRC_API_APP_APP_NAMES_H_
