/*
 * Gathers the strings and the scale table that the native-image code shares: script-visible names,
 * option keys, error texts, media types and file-name suffixes. The constants are inline
 * constexpr, so source files can include them without a separate definition. Many of the texts
 * have a static_assert on their length, which stops the build when characters are added or lost
 * but does not notice a typo of the same length.
 */
#ifndef SRC_TYPES_IMAGE_NATIVE_IMAGE_NAMES_H_
#define SRC_TYPES_IMAGE_NATIVE_IMAGE_NAMES_H_

#include <iterator>
#include <string_view>

namespace vireo::native_image_names {

// The linked binding, and the key of its exports that holds the functions.
inline constexpr char kModuleName[] = "native_image";
inline constexpr char kNamespace[] = "nativeImage";
// The size leaves out the terminating null: "nativeImage" counts 11 although the array holds 12
// characters.
static_assert(std::string_view(kNamespace).size() == 11);

// Module functions, in the order they are set.
inline constexpr char kCreateEmpty[] = "createEmpty";
inline constexpr char kCreateFromPath[] = "createFromPath";
inline constexpr char kCreateFromBitmap[] = "createFromBitmap";
inline constexpr char kCreateFromBuffer[] = "createFromBuffer";
inline constexpr char kCreateFromDataUrl[] = "createFromDataURL";
inline constexpr char kCreateFromNamedImage[] = "createFromNamedImage";
inline constexpr char kCreateThumbnailFromPath[] = "createThumbnailFromPath";
// A rename that changes the length needs the count here changed too.
static_assert(std::string_view(kCreateEmpty).size() == 11);
static_assert(std::string_view(kCreateFromPath).size() == 14);
static_assert(std::string_view(kCreateFromBitmap).size() == 16);
static_assert(std::string_view(kCreateFromBuffer).size() == 16);
static_assert(std::string_view(kCreateFromDataUrl).size() == 17);
static_assert(std::string_view(kCreateFromNamedImage).size() == 20);
static_assert(std::string_view(kCreateThumbnailFromPath).size() == 23);

// The class of native images.
inline constexpr char kTypeName[] = "NativeImage";
static_assert(std::string_view(kTypeName).size() == 11);

// Methods of native images, in the order they are bound.
inline constexpr char kToPng[] = "toPNG";
inline constexpr char kToJpeg[] = "toJPEG";
inline constexpr char kToBitmap[] = "toBitmap";
// Bound to CopyPixelsDeprecated, which warns and then returns what toBitmap returns.
inline constexpr char kGetBitmap[] = "getBitmap";
inline constexpr char kGetScaleFactors[] = "getScaleFactors";
// Calling it throws kNoNativeHandle.
inline constexpr char kGetNativeHandle[] = "getNativeHandle";
inline constexpr char kToDataUrl[] = "toDataURL";
inline constexpr char kIsEmpty[] = "isEmpty";
inline constexpr char kGetSize[] = "getSize";
inline constexpr char kSetTemplateImage[] = "setTemplateImage";
inline constexpr char kIsTemplateImage[] = "isTemplateImage";
// A property, not a method; it reads through the same getter as isTemplateImage().
inline constexpr char kTemplateProperty[] = "isTemplate";
inline constexpr char kResize[] = "resize";
inline constexpr char kCrop[] = "crop";
inline constexpr char kGetAspectRatio[] = "getAspectRatio";
inline constexpr char kAddRepresentation[] = "addRepresentation";

// Option keys.
inline constexpr char kWidthKey[] = "width";
inline constexpr char kHeightKey[] = "height";
// The wrapper's methods count a missing scaleFactor as 1.0.
inline constexpr char kScaleFactorKey[] = "scaleFactor";
inline constexpr char kQualityKey[] = "quality";
// When the options of addRepresentation have both, a node Buffer here wins over dataURL.
inline constexpr char kBufferKey[] = "buffer";
inline constexpr char kDataUrlKey[] = "dataURL";
inline constexpr char kXKey[] = "x";
inline constexpr char kYKey[] = "y";
static_assert(std::string_view(kWidthKey).size() == 5);
static_assert(std::string_view(kHeightKey).size() == 6);
static_assert(std::string_view(kQualityKey).size() == 7);
static_assert(std::string_view(kBufferKey).size() == 6);
static_assert(std::string_view(kDataUrlKey).size() == 7);

// Resize qualities; any other text is the best.
inline constexpr char kQualityGood[] = "good";
// The comparison is case-sensitive, so "Better" selects the best quality, not this one.
inline constexpr char kQualityBetter[] = "better";

// Error texts.
inline constexpr char kNotABuffer[] = "buffer must be a node Buffer";
inline constexpr char kWidthRequired[] = "width is required";
inline constexpr char kHeightRequired[] = "height is required";
inline constexpr char kBadBufferSize[] = "invalid buffer size";
inline constexpr char kNoNativeHandle[] = "not implemented";
inline constexpr char kGetBitmapDeprecated[] =
    "getBitmap() is deprecated, use toBitmap() instead.";
inline constexpr char kEmptyThumbnailSize[] = "size must not be empty";
// The opening quote is closed by the code that appends the path: "Failed to load image from path
// 'a.png'".
inline constexpr char kLoadFailedPrefix[] = "Failed to load image from path '";
inline constexpr char kNotPathOrImage[] =
    "Argument must be a file path or a NativeImage";
static_assert(std::string_view(kNotABuffer).size() == 28);
static_assert(std::string_view(kWidthRequired).size() == 17);
static_assert(std::string_view(kHeightRequired).size() == 18);
static_assert(std::string_view(kBadBufferSize).size() == 19);
static_assert(std::string_view(kNoNativeHandle).size() == 15);
static_assert(std::string_view(kGetBitmapDeprecated).size() == 50);
static_assert(std::string_view(kEmptyThumbnailSize).size() == 22);

// Media types of the data URLs images are read from and written to.
inline constexpr char kJpegMediaType[] = "image/jpeg";
// Compared with the lower-cased type from ParseDataUrl, so the media types must stay in lower
// case.
inline constexpr char kPngMediaType[] = "image/png";
static_assert(std::string_view(kJpegMediaType).size() == 10);
static_assert(std::string_view(kPngMediaType).size() == 9);

// Files named "<name>@<scale>x.<ext>" carry their scale; for other names
// the siblings with each suffix are loaded too, in this order.
inline constexpr char kScaleNamePattern[] = "*@*x";
static_assert(std::string_view(kScaleNamePattern).size() == 4);
// `suffix` includes the '@' and the 'x' but no extension; `scale` is the factor given to the
// loaded representation.
struct ScaleSuffixEntry {
  const char* suffix;
  float scale;
};
inline constexpr ScaleSuffixEntry kScaleSuffixes[] = {
    {"@1x", 1.0f},   {"@1.25x", 1.25f}, {"@1.33x", 1.33f}, {"@1.4x", 1.4f},
    {"@1.5x", 1.5f}, {"@1.8x", 1.8f},   {"@2x", 2.0f},     {"@2.5x", 2.5f},
    {"@3x", 3.0f},   {"@4x", 4.0f},     {"@5x", 5.0f},
};
// Adding or removing an entry means updating this count.
static_assert(std::size(kScaleSuffixes) == 11);

}  // namespace vireo::native_image_names

#endif  // SRC_TYPES_IMAGE_NATIVE_IMAGE_NAMES_H_
