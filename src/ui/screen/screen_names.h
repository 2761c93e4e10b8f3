#ifndef SRC_UI_SCREEN_SCREEN_NAMES_H_
#define SRC_UI_SCREEN_SCREEN_NAMES_H_

#include <string_view>

namespace vireo::screen_names {

// The linked-binding name; its one function, which makes a screen object;
// the class name of the screen objects.
inline constexpr char kModuleName[] = "screen";
inline constexpr char kCreateScreen[] = "createScreen";
inline constexpr char kTypeName[] = "Screen";
static_assert(std::string_view(kCreateScreen).size() == 12);
static_assert(std::string_view(kTypeName).size() == 6);

// Methods, in the order they are set.
inline constexpr char kGetCursorScreenPoint[] = "getCursorScreenPoint";
inline constexpr char kGetPrimaryDisplay[] = "getPrimaryDisplay";
inline constexpr char kGetAllDisplays[] = "getAllDisplays";
inline constexpr char kGetDisplayNearestPoint[] = "getDisplayNearestPoint";
inline constexpr char kScreenToDipPoint[] = "screenToDipPoint";
inline constexpr char kDipToScreenPoint[] = "dipToScreenPoint";
inline constexpr char kScreenToDipRect[] = "screenToDipRect";
inline constexpr char kDipToScreenRect[] = "dipToScreenRect";
inline constexpr char kGetDisplayMatching[] = "getDisplayMatching";

// Events.
inline constexpr char kDisplayAdded[] = "display-added";
inline constexpr char kDisplayRemoved[] = "display-removed";
inline constexpr char kDisplayMetricsChanged[] = "display-metrics-changed";
static_assert(std::string_view(kDisplayAdded).size() == 13);
static_assert(std::string_view(kDisplayRemoved).size() == 15);
static_assert(std::string_view(kDisplayMetricsChanged).size() == 23);

// Names of changed metrics other than the bounds (the display's bounds key).
inline constexpr char kWorkAreaMetric[] = "workArea";
inline constexpr char kScaleFactorMetric[] = "scaleFactor";
inline constexpr char kRotationMetric[] = "rotation";

inline constexpr char kNotReady[] =
    "The screen module cannot be used before the app emits 'ready'.";
inline constexpr char kNoScreen[] = "The screen could not be obtained";
static_assert(std::string_view(kNotReady).size() == 62);
static_assert(std::string_view(kNoScreen).size() == 32);

}  // namespace vireo::screen_names

#endif  // SRC_UI_SCREEN_SCREEN_NAMES_H_
