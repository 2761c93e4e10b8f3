#ifndef SRC_API_APP_APP_NAMES_H_
#define SRC_API_APP_APP_NAMES_H_

namespace vireo::app_names {

// The app module's linked-binding name.
inline constexpr char kModuleName[] = "app";

// Methods of the application object.
inline constexpr char kWhenReady[] = "whenReady";
inline constexpr char kIsReady[] = "isReady";
inline constexpr char kQuit[] = "quit";
inline constexpr char kGetName[] = "getName";
inline constexpr char kGetVersion[] = "getVersion";

}  // namespace vireo::app_names

#endif  // SRC_API_APP_APP_NAMES_H_
