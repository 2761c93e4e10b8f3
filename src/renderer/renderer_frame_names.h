#ifndef SRC_RENDERER_RENDERER_FRAME_NAMES_H_
#define SRC_RENDERER_RENDERER_FRAME_NAMES_H_

namespace vireo::renderer_frame_names {

// The module as the renderer bundles load it, its class and its object of
// the loading context's frame.
inline constexpr char kModuleName[] = "renderer_frame";
inline constexpr char kClassName[] = "WebFrame";
static_assert(sizeof(kClassName) - 1 == 8);
inline constexpr char kFrameExport[] = "pageFrame";
static_assert(sizeof(kFrameExport) - 1 == 9);

// Members of the class's prototype.
inline constexpr char kSetZoomLevel[] = "setZoomLevel";
static_assert(sizeof(kSetZoomLevel) - 1 == 12);
inline constexpr char kGetZoomLevel[] = "getZoomLevel";
static_assert(sizeof(kGetZoomLevel) - 1 == 12);
inline constexpr char kSetZoomFactor[] = "setZoomFactor";
static_assert(sizeof(kSetZoomFactor) - 1 == 13);
inline constexpr char kGetZoomFactor[] = "getZoomFactor";
static_assert(sizeof(kGetZoomFactor) - 1 == 13);
inline constexpr char kInsertCss[] = "insertCSS";
static_assert(sizeof(kInsertCss) - 1 == 9);
inline constexpr char kRemoveInsertedCss[] = "removeInsertedCSS";
static_assert(sizeof(kRemoveInsertedCss) - 1 == 17);
inline constexpr char kExecuteJavaScript[] = "executeJavaScript";
static_assert(sizeof(kExecuteJavaScript) - 1 == 17);
inline constexpr char kParent[] = "parent";
static_assert(sizeof(kParent) - 1 == 6);
inline constexpr char kTop[] = "top";
static_assert(sizeof(kTop) - 1 == 3);

// A member called on an object whose frame is gone: lead, the member's
// name, tail.
inline constexpr char kTornDownLead[] =
    "The frame of this object has been removed: ";
static_assert(sizeof(kTornDownLead) - 1 == 43);
inline constexpr char kTornDownTail[] = " cannot be called.";
static_assert(sizeof(kTornDownTail) - 1 == 18);

// A zoom factor that is not a positive number.
inline constexpr char kBadZoomFactorError[] =
    "The zoom factor must be a number larger than 0";
static_assert(sizeof(kBadZoomFactorError) - 1 == 46);

// The options member that picks a sheet's place in the cascade.
inline constexpr char kCssOriginKey[] = "cssOrigin";
static_assert(sizeof(kCssOriginKey) - 1 == 9);
inline constexpr char kCssOriginUser[] = "user";

// A script request that gave nothing back, or an empty value.
inline constexpr char kNoResultError[] =
    "The script request completed without giving back any result value, so "
    "there is nothing to report now";
static_assert(sizeof(kNoResultError) - 1 == 100);
inline constexpr char kEmptyResultError[] =
    "The script request completed, but its first result value was empty, so"
    " the script has not run up to its end.";
static_assert(sizeof(kEmptyResultError) - 1 == 108);
// A result object that could not be carried into the caller's world.
inline constexpr char kResultNotCarriedError[] =
    "The script result value could not be carried into the calling world.";
static_assert(sizeof(kResultNotCarriedError) - 1 == 68);

}  // namespace vireo::renderer_frame_names

#endif  // SRC_RENDERER_RENDERER_FRAME_NAMES_H_
