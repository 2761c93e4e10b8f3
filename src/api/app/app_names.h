#ifndef SRC_API_APP_APP_NAMES_H_
#define SRC_API_APP_APP_NAMES_H_

#include <cstddef>
#include <string_view>

namespace vireo::app_names {

constexpr bool LengthIn(std::string_view name,
                        size_t shortest,
                        size_t longest) {
  return name.size() >= shortest && name.size() <= longest;
}

// The app module's linked-binding name, and the property of its exports
// that holds the application object.
inline constexpr char kModuleName[] = "app";
inline constexpr char kAppExport[] = "app";

// The application object's class name.
inline constexpr char kTypeName[] = "App";
static_assert(std::string_view(kTypeName).size() == 3);

// Methods and properties of the application object, in template order.
inline constexpr char kQuit[] = "quit";
inline constexpr char kFocus[] = "focus";
inline constexpr char kGetVersion[] = "getVersion";
inline constexpr char kSetVersion[] = "setVersion";
inline constexpr char kGetName[] = "getName";
inline constexpr char kSetName[] = "setName";
inline constexpr char kIsReady[] = "isReady";
inline constexpr char kWhenReady[] = "whenReady";
inline constexpr char kSetAppUserModelId[] = "setAppUserModelId";
inline constexpr char kSetAppPath[] = "setAppPath";
inline constexpr char kGetAppPath[] = "getAppPath";
inline constexpr char kUserAgentFallback[] = "userAgentFallback";
static_assert(LengthIn(kFocus, 1, 7));
static_assert(LengthIn(kGetVersion, 8, 15));
static_assert(LengthIn(kSetVersion, 8, 15));
static_assert(LengthIn(kGetName, 1, 7));
static_assert(LengthIn(kSetName, 1, 7));
static_assert(LengthIn(kIsReady, 1, 7));
static_assert(LengthIn(kWhenReady, 8, 15));
static_assert(LengthIn(kSetAppUserModelId, 16, 23));
static_assert(LengthIn(kSetAppPath, 8, 15));
static_assert(LengthIn(kGetAppPath, 8, 15));
static_assert(LengthIn(kUserAgentFallback, 16, 23));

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
// Without arguments, when what the engine knows of the GPU changed.
inline constexpr char kGpuInfoUpdateEvent[] = "gpu-info-update";
// With the details of a non-renderer child process that crashed or was
// killed, or of a renderer whose process ended.
inline constexpr char kChildProcessGoneEvent[] = "child-process-gone";
static_assert(std::string_view(kBeforeQuitEvent).size() == 11);
static_assert(std::string_view(kWillQuitEvent).size() == 9);
static_assert(std::string_view(kWindowAllClosedEvent).size() == 17);
static_assert(std::string_view(kQuitEvent).size() == 4);
static_assert(std::string_view(kWillFinishLaunchingEvent).size() == 21);
static_assert(std::string_view(kReadyEvent).size() == 5);
static_assert(std::string_view(kAccessibilitySupportChangedEvent).size() == 29);
static_assert(std::string_view(kGpuInfoUpdateEvent).size() == 15);
static_assert(std::string_view(kChildProcessGoneEvent).size() == 18);

// Properties of the child-process-gone details, in this order; the name is
// left out when the child has none.
inline constexpr char kGoneType[] = "type";
inline constexpr char kGoneReason[] = "reason";
inline constexpr char kGoneExitCode[] = "exitCode";
inline constexpr char kGoneServiceName[] = "serviceName";
inline constexpr char kGoneName[] = "name";
static_assert(std::string_view(kGoneType).size() == 4);
static_assert(std::string_view(kGoneReason).size() == 6);
static_assert(std::string_view(kGoneExitCode).size() == 8);
static_assert(std::string_view(kGoneServiceName).size() == 11);
static_assert(std::string_view(kGoneName).size() == 4);

// The default application user-model id; "$1" stands for the executable's
// product name.
inline constexpr char kDefaultAppIdFormat[] = "vireo.app.id.$1";
static_assert(std::string_view(kDefaultAppIdFormat).size() == 15);

}  // namespace vireo::app_names

#endif  // SRC_API_APP_APP_NAMES_H_
