#ifndef SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
#define SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_

#include <string_view>

// Keys and names that the value converters give scripts. One constant per
// text: where several values share a text they share the constant.
namespace vireo::converter_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Geometry.
inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kTop[] = "top";
inline constexpr char kLeft[] = "left";
inline constexpr char kBottom[] = "bottom";
inline constexpr char kRight[] = "right";
static_assert(Length(kWidth) == 5 && Length(kHeight) == 6);
static_assert(Length(kTop) == 3 && Length(kBottom) == 6 && Length(kRight) == 5);

// Displays.
inline constexpr char kAccelerometerSupport[] = "accelerometerSupport";
inline constexpr char kBounds[] = "bounds";
inline constexpr char kColorDepth[] = "colorDepth";
inline constexpr char kColorSpace[] = "colorSpace";
inline constexpr char kDepthPerComponent[] = "depthPerComponent";
inline constexpr char kDetected[] = "detected";
inline constexpr char kDisplayFrequency[] = "displayFrequency";
inline constexpr char kId[] = "id";
inline constexpr char kInternal[] = "internal";
inline constexpr char kLabel[] = "label";
inline constexpr char kMaximumCursorSize[] = "maximumCursorSize";
inline constexpr char kMonochrome[] = "monochrome";
inline constexpr char kNativeOrigin[] = "nativeOrigin";
inline constexpr char kRotation[] = "rotation";
inline constexpr char kScaleFactor[] = "scaleFactor";
inline constexpr char kSize[] = "size";
inline constexpr char kWorkArea[] = "workArea";
inline constexpr char kWorkAreaSize[] = "workAreaSize";
inline constexpr char kTouchSupport[] = "touchSupport";
static_assert(Length(kAccelerometerSupport) == 20);
static_assert(Length(kBounds) == 6 && Length(kColorDepth) == 10 &&
              Length(kColorSpace) == 10 && Length(kDepthPerComponent) == 17);
static_assert(Length(kDetected) == 8 && Length(kDisplayFrequency) == 16 &&
              Length(kInternal) == 8 && Length(kLabel) == 5);
static_assert(Length(kMaximumCursorSize) == 17 && Length(kMonochrome) == 10 &&
              Length(kNativeOrigin) == 12 && Length(kWorkAreaSize) == 12 &&
              Length(kTouchSupport) == 12);

// Three-state support of a display feature: value 1, value 2, any other.
inline constexpr char kSupportAvailable[] = "available";
inline constexpr char kSupportUnavailable[] = "unavailable";
inline constexpr char kSupportUnknown[] = "unknown";

// Window edges 0 to 7 while a window is resized, and the text for others.
inline constexpr char kEdgeLeft[] = "left";
inline constexpr char kEdgeRight[] = "right";
inline constexpr char kEdgeTop[] = "top";
inline constexpr char kEdgeTopLeft[] = "top-left";
inline constexpr char kEdgeTopRight[] = "top-right";
inline constexpr char kEdgeBottom[] = "bottom";
inline constexpr char kEdgeBottomLeft[] = "bottom-left";
inline constexpr char kEdgeBottomRight[] = "bottom-right";
inline constexpr char kEdgeUnknown[] = "unknown";

// Request bodies: the element kinds and their keys.
inline constexpr char kType[] = "type";
inline constexpr char kElementFile[] = "file";
inline constexpr char kElementRawData[] = "rawData";
inline constexpr char kElementStream[] = "stream";
inline constexpr char kElementBlob[] = "blob";
inline constexpr char kFilePath[] = "filePath";
inline constexpr char kModificationTime[] = "modificationTime";
inline constexpr char kOffset[] = "offset";
inline constexpr char kLength[] = "length";
inline constexpr char kBytes[] = "bytes";
inline constexpr char kFile[] = "file";
inline constexpr char kBody[] = "body";
inline constexpr char kBlobUuid[] = "blobUUID";
inline constexpr char kDataPipe[] = "dataPipe";
static_assert(Length(kType) == 4 && Length(kElementFile) == 4 &&
              Length(kElementRawData) == 7 && Length(kElementStream) == 6 &&
              Length(kElementBlob) == 4);
static_assert(Length(kFilePath) == 8 && Length(kModificationTime) == 16 &&
              Length(kOffset) == 6 && Length(kLength) == 6 &&
              Length(kBytes) == 5);

// Host-resolution options and the names of their values.
inline constexpr char kQueryType[] = "queryType";
inline constexpr char kSource[] = "source";
inline constexpr char kCacheUsage[] = "cacheUsage";
inline constexpr char kSecureDnsPolicy[] = "secureDnsPolicy";
static_assert(Length(kSource) == 6);

// Service-worker running states.
inline constexpr char kWorkerStopped[] = "stopped";
inline constexpr char kWorkerStarting[] = "starting";
inline constexpr char kWorkerRunning[] = "running";
inline constexpr char kWorkerStopping[] = "stopping";

// Logged before a key name that names no key.
inline constexpr char kUnknownKeyNameWarning[] = "Unknown key name in input: ";
static_assert(Length(kUnknownKeyNameWarning) == 27);

// Certificates and response headers.
inline constexpr char kData[] = "data";
inline constexpr char kIssuerCert[] = "issuerCert";

// Dialog options.
inline constexpr char kWindow[] = "window";
inline constexpr char kTitle[] = "title";
inline constexpr char kMessage[] = "message";
inline constexpr char kButtonLabel[] = "buttonLabel";
inline constexpr char kNameFieldLabel[] = "nameFieldLabel";
inline constexpr char kDefaultPath[] = "defaultPath";
inline constexpr char kFilters[] = "filters";
inline constexpr char kProperties[] = "properties";
inline constexpr char kShowsTagField[] = "showsTagField";
inline constexpr char kSecurityScopedBookmarks[] = "securityScopedBookmarks";
inline constexpr char kName[] = "name";
inline constexpr char kExtensions[] = "extensions";
inline constexpr char kMessageBoxType[] = "messageBoxType";
inline constexpr char kButtons[] = "buttons";
inline constexpr char kDefaultId[] = "defaultId";
inline constexpr char kCancelId[] = "cancelId";
inline constexpr char kNoLink[] = "noLink";
inline constexpr char kDetail[] = "detail";
inline constexpr char kCheckboxLabel[] = "checkboxLabel";
inline constexpr char kCheckboxChecked[] = "checkboxChecked";
inline constexpr char kIcon[] = "icon";
inline constexpr char kTextWidth[] = "textWidth";
static_assert(Length(kWindow) == 6 && Length(kTitle) == 5 &&
              Length(kMessage) == 7 && Length(kSecurityScopedBookmarks) == 23 &&
              Length(kExtensions) == 10);
static_assert(Length(kMessageBoxType) == 14 && Length(kButtons) == 7 &&
              Length(kDefaultId) == 9 && Length(kCancelId) == 8 &&
              Length(kNoLink) == 6 && Length(kDetail) == 6 &&
              Length(kCheckboxLabel) == 13 && Length(kCheckboxChecked) == 15 &&
              Length(kTextWidth) == 9);

// Start-at-login settings.
inline constexpr char kOpenAtLogin[] = "openAtLogin";
inline constexpr char kOpenAsHidden[] = "openAsHidden";
inline constexpr char kPath[] = "path";
inline constexpr char kArgs[] = "args";
inline constexpr char kEnabled[] = "enabled";
inline constexpr char kLaunchItems[] = "launchItems";
inline constexpr char kExecutableWillLaunchAtLogin[] =
    "executableWillLaunchAtLogin";
inline constexpr char kRestoreState[] = "restoreState";
inline constexpr char kWasOpenedAtLogin[] = "wasOpenedAtLogin";
inline constexpr char kWasOpenedAsHidden[] = "wasOpenedAsHidden";
inline constexpr char kScope[] = "scope";
static_assert(Length(kOpenAtLogin) == 11 && Length(kOpenAsHidden) == 12 &&
              Length(kName) == 4 && Length(kEnabled) == 7);
static_assert(Length(kLaunchItems) == 11 &&
              Length(kExecutableWillLaunchAtLogin) == 27 &&
              Length(kRestoreState) == 12 && Length(kWasOpenedAtLogin) == 16 &&
              Length(kWasOpenedAsHidden) == 17 && Length(kScope) == 5);

}  // namespace vireo::converter_names

#endif  // SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
