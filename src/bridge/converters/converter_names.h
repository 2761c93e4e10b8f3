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

}  // namespace vireo::converter_names

#endif  // SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
