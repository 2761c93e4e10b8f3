#ifndef SRC_DEVTOOLS_WEB_PREFERENCES_NAMES_H_
#define SRC_DEVTOOLS_WEB_PREFERENCES_NAMES_H_

#include <string_view>

// Script-visible texts of the web-preferences options, and the names of the
// runtime's own fields of the page record that renderers read back.
namespace vireo::web_preferences_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

inline constexpr char kPlugins[] = "plugins";
inline constexpr char kExperimentalFeatures[] = "experimentalFeatures";
inline constexpr char kNodeIntegration[] = "nodeIntegration";
static_assert(Length(kNodeIntegration) == 15);
inline constexpr char kNodeIntegrationInSubFrames[] =
    "nodeIntegrationInSubFrames";
inline constexpr char kNodeIntegrationInWorker[] = "nodeIntegrationInWorker";
inline constexpr char kKeepWindowOutOfFullScreen[] =
    "disableHtmlFullscreenWindowResize";
inline constexpr char kWebViewTag[] = "webviewTag";
static_assert(Length(kWebViewTag) == 10);
inline constexpr char kSandbox[] = "sandbox";
inline constexpr char kContextIsolation[] = "contextIsolation";
inline constexpr char kJavaScript[] = "javascript";
inline constexpr char kImages[] = "images";
inline constexpr char kTextAreasAreResizable[] = "textAreasAreResizable";
inline constexpr char kWebGl[] = "webgl";
inline constexpr char kPreferredSizeMode[] = "enablePreferredSizeMode";
inline constexpr char kWebSecurity[] = "webSecurity";
inline constexpr char kAllowRunningInsecureContent[] =
    "allowRunningInsecureContent";
// The same text as the offscreen option of windows and web contents.
inline constexpr char kOffscreen[] = "offscreen";
inline constexpr char kUseSharedTexture[] = "useSharedTexture";
inline constexpr char kNavigateOnDragDrop[] = "navigateOnDragDrop";
inline constexpr char kAutoplayPolicy[] = "autoplayPolicy";
static_assert(Length(kAutoplayPolicy) == 14);
inline constexpr char kDefaultFontFamily[] = "defaultFontFamily";
static_assert(Length(kDefaultFontFamily) == 17);
inline constexpr char kDefaultFontSize[] = "defaultFontSize";
static_assert(Length(kDefaultFontSize) == 15);
inline constexpr char kDefaultMonospaceFontSize[] = "defaultMonospaceFontSize";
static_assert(Length(kDefaultMonospaceFontSize) == 24);
inline constexpr char kMinimumFontSize[] = "minimumFontSize";
static_assert(Length(kMinimumFontSize) == 15);
inline constexpr char kDefaultEncoding[] = "defaultEncoding";
static_assert(Length(kDefaultEncoding) == 15);
inline constexpr char kAdditionalArguments[] = "additionalArguments";
inline constexpr char kCommandLineSwitches[] = "commandLineSwitches";
static_assert(Length(kCommandLineSwitches) == 19);
inline constexpr char kDisablePopups[] = "disablePopups";
static_assert(Length(kDisablePopups) == 13);
inline constexpr char kScrollBouncing[] = "scrollBouncing";
static_assert(Length(kScrollBouncing) == 14);
inline constexpr char kSafeDialogs[] = "safeDialogs";
static_assert(Length(kSafeDialogs) == 11);
// The same text as the transparent option of windows.
inline constexpr char kTransparent[] = "transparent";
// A private property: the owner's background colour text.
inline constexpr char kBackgroundColorPrivateName[] = "vireo:backgroundColor";
inline constexpr char kSafeDialogsMessage[] = "safeDialogsMessage";
static_assert(Length(kSafeDialogsMessage) == 18);
inline constexpr char kIgnoreMenuShortcuts[] = "ignoreMenuShortcuts";
static_assert(Length(kIgnoreMenuShortcuts) == 19);
inline constexpr char kEnableFeatures[] = "enableFeatures";
inline constexpr char kDisableFeatures[] = "disableFeatures";
inline constexpr char kPreload[] = "preload";
inline constexpr char kType[] = "type";
inline constexpr char kWebViewType[] = "webview";
static_assert(Length(kWebViewType) == 7);
inline constexpr char kV8CacheOptions[] = "v8CacheOptions";
static_assert(Length(kV8CacheOptions) == 14);
inline constexpr char kDomPaste[] = "domPaste";
inline constexpr char kSpellcheck[] = "spellcheck";

// Values of the autoplay option, in the engine's order.
inline constexpr std::string_view kAutoplayPolicies[] = {
    "noUserGestureRequired", "userGestureRequired",
    "documentUserActivationRequired"};
// Values of the script-cache option, in the engine's order.
inline constexpr std::string_view kV8CacheOptionNames[] = {
    "default", "none", "code", "bypassHeatCheck"};

// Generic font families of the font option, in the order they are applied.
inline constexpr char kStandardFamily[] = "standard";
inline constexpr char kSerifFamily[] = "serif";
inline constexpr char kSansSerifFamily[] = "sansSerif";
inline constexpr char kMonospaceFamily[] = "monospace";
inline constexpr char kCursiveFamily[] = "cursive";
inline constexpr char kFantasyFamily[] = "fantasy";
inline constexpr char kMathFamily[] = "math";

// Image animation policies.
inline constexpr char kAnimate[] = "animate";
inline constexpr char kAnimateOnce[] = "animateOnce";
inline constexpr char kNoAnimation[] = "noAnimation";
static_assert(Length(kAnimate) == 7 && Length(kAnimateOnce) == 11 &&
              Length(kNoAnimation) == 11);

// The runtime's own fields of the page record.
inline constexpr char kIsWebViewField[] = "isWebView";
inline constexpr char kHiddenPageField[] = "hiddenPage";

inline constexpr char kRelativePreloadMessage[] =
    "The preload script path is not absolute";
static_assert(Length(kRelativePreloadMessage) == 39);

}  // namespace vireo::web_preferences_names

#endif  // SRC_DEVTOOLS_WEB_PREFERENCES_NAMES_H_
