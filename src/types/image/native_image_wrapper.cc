/*
 * Implements the script-visible native image: a wrapper holding a gfx::Image, the factories that
 * fill it and the methods bound to it. Pixels come in through a path, a list of representations or
 * an existing image, and the factories end in Create, which pairs the C++ object with its script
 * wrapper. Reading methods copy or encode pixels, many of them picking a representation by scale;
 * resizing and cropping make a new native image, while AppendRepresentation changes the object it
 * is called on. The memory reported to V8 is remembered so that the destructor can give it back.
 */
#include "src/types/image/native_image_wrapper.h"

#include <node_buffer.h>
#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-exception.h>

#include <algorithm>
#include <string>

#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/gin/converter.h"
#include "platform/skia/image_operations.h"
#include "platform/ui/base/resource/resource_scale_factor.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/ui/gfx/image_skia_operations.h"
#include "platform/win/icon.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/types/image/data_url.h"
#include "src/types/image/image_converters.h"
#include "src/types/image/image_decoders.h"
#include "src/types/image/image_size_options.h"
#include "src/types/image/native_image_names.h"

namespace vireo {

namespace names = native_image_names;

// The address of this object is the type tag: Create attaches it and the converters ask for it
// when unwrapping, so there must be just one instance.
gin::WrapperInfo NativeImageWrapper::kWrapperInfo = {};

namespace {

// The deprecated bitmap method warns once per process.
bool g_deprecation_notice_emitted = false;

// Images made in the browser process before it is ready are made for the
// 100 % scale only. Script-runtime mode has no lifecycle and no restriction.
void RestrictScaleFactorsBeforeReady() {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (InMainProcess() && lifecycle && !lifecycle->IsReady()) {
    ui::SetSupportedResourceScaleFactors({ui::k100Percent});
  }
}

// Counts the one bitmap that ImageSkia::bitmap() returns, not the other scales. SIZE_MAX is Skia's
// overflow marker and counts as 0; cast to int64_t on a 64-bit build it would become -1.
int64_t MemoryUsage(const gfx::Image& image) {
  const SkBitmap* bitmap =
      image.IsEmpty() ? nullptr : image.ToImageSkia()->bitmap();
  if (!bitmap) {
    return 0;
  }
  const size_t size = bitmap->computeByteSize();
  return size == SIZE_MAX ? 0 : static_cast<int64_t>(size);
}

// The fallback for failed encodings and copies; undefined is returned only when even an empty
// buffer cannot be made.
v8::Local<v8::Value> EmptyBuffer(v8::Isolate* isolate) {
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::New(isolate, 0).ToLocal(&buffer)) {
    return v8::Undefined(isolate);
  }
  return buffer;
}

v8::Local<v8::Value> BufferOf(v8::Isolate* isolate,
                              std::span<const uint8_t> bytes) {
  v8::Local<v8::Object> buffer;
  if (!CopyToNodeBuffer(isolate, bytes).ToLocal(&buffer)) {
    return EmptyBuffer(isolate);
  }
  return buffer;
}

// "scaleFactor" of an options object as the first argument; 1.0 otherwise.
float ReadScaleFactor(gin::Arguments* args) {
  float scale = 1.0f;
  // PeekNext leaves the argument in place, so a method can read the options twice, as EncodePng
  // does.
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsObject()) {
    ScriptDictionary(args->isolate(), first.As<v8::Object>())
        .Get(names::kScaleFactorKey, &scale);
  }
  return scale;
}

// A number as the first argument; 1.0 otherwise.
float ReadOptionalScale(gin::Arguments* args) {
  float scale = 1.0f;
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsNumber()) {
    gin::ConvertFromV8(args->isolate(), first, &scale);
  }
  return scale;
}

}  // namespace

NativeImageWrapper::NativeImageWrapper(v8::Isolate* isolate,
                                       const gfx::Image& image)
    : isolate_(isolate) {
  RestrictScaleFactorsBeforeReady();
  image_ = image;
  const int64_t usage = MemoryUsage(image_);
  // V8 is told the difference from what was last reported, and the new total is kept for the
  // destructor.
  isolate_->AdjustAmountOfExternalAllocatedMemory(usage - reported_memory_);
  reported_memory_ = usage;
}

NativeImageWrapper::~NativeImageWrapper() {
  // The icons belong to this object; a handle from IconHandleForSize is dead once the wrapper is
  // destroyed.
  for (const auto& [width, icon] : icons_) {
    DestroyIcon(icon);
  }
  // Gives back the remembered amount and not a fresh measurement, since image_ may have been
  // replaced after construction and V8's counter has to balance.
  isolate_->AdjustAmountOfExternalAllocatedMemory(-reported_memory_);
}

// Picks the narrowest representation that is at least `width` pixels wide, or the widest one if
// none is, and caches the icon by the requested width. The handle stays owned by this object, so
// callers must not destroy it.
HICON NativeImageWrapper::IconHandleForSize(int width) {
  if (image_.IsEmpty()) {
    return nullptr;
  }
  if (auto it = icons_.find(width); it != icons_.end()) {
    return it->second;
  }
  // AsImageSkia() returns a temporary; this copy of the vector keeps the representations alive
  // while `best` points into it.
  const std::vector<gfx::ImageSkiaRep> reps = image_.AsImageSkia().image_reps();
  const gfx::ImageSkiaRep* best = nullptr;
  for (const gfx::ImageSkiaRep& rep : reps) {
    // For width 24 and representations 16, 32 and 64 wide, `best` goes from 16 to 32 and stays
    // there; for width 100 it ends at 64.
    const bool wide_enough = rep.pixel_width() >= width;
    if (!best) {
      best = &rep;
    } else if (wide_enough && (best->pixel_width() < width ||
                               rep.pixel_width() < best->pixel_width())) {
      best = &rep;
    } else if (!wide_enough && best->pixel_width() < width &&
               rep.pixel_width() > best->pixel_width()) {
      best = &rep;
    }
  }
  HICON icon =
      best ? IconUtil::CreateHICONFromSkBitmap(best->GetBitmap()) : nullptr;
  // A failed creation is not cached, so the next call tries again.
  if (icon) {
    icons_[width] = icon;
  }
  return icon;
}

// static
NativeImageWrapper::Created NativeImageWrapper::Create(
    v8::Isolate* isolate,
    const gfx::Image& image) {
  // The handle and the pointer stand or fall together: both are set or both are empty, so testing
  // either is enough.
  auto* object = new NativeImageWrapper(isolate, image);
  v8::Local<v8::Object> wrapper = object->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    // `EnsureWrapper` deleted the object.
    return {v8::Local<v8::Object>(), nullptr};
  }
  return {wrapper, object};
}

// static
NativeImageWrapper::Created NativeImageWrapper::CreateFromPath(
    v8::Isolate* isolate,
    const base::FilePath& path) {
  base::FilePath resolved = path;
  if (path.ReferencesParent()) {
    base::FilePath absolute = base::MakeAbsoluteFilePath(path);
    if (!absolute.empty()) {
      resolved = absolute;
    }
  }
  // Icon files are a Windows matter; elsewhere they load like any file
  // (PNG or JPEG content only).
  gfx::ImageSkia image_skia;
  // A load that adds nothing still gives a wrapper, around an empty image, so callers test
  // image().IsEmpty() to detect failure.
  LoadImageFileVariants(&image_skia, resolved);
  return Create(isolate, gfx::Image(image_skia));
}

// static
NativeImageWrapper::Created NativeImageWrapper::CreateFromRepresentations(
    v8::Isolate* isolate,
    const std::vector<NativeImageRepresentation>& representations) {
  gfx::ImageSkia image_skia;
  for (const NativeImageRepresentation& rep : representations) {
    // Entries that fail a check are skipped and the rest are kept. Writing the test as !(scale >
    // 0) also rejects NaN, which scale <= 0 would let through.
    if (rep.width <= 0 || rep.height <= 0 || !(rep.scale > 0)) {
      continue;
    }
    const SkImageInfo info = SkImageInfo::MakeN32Premul(rep.width, rep.height);
    // The size must match exactly, with no row padding: 2 x 3 pixels take 2 * 4 * 3 = 24 bytes.
    if (info.computeMinByteSize() != rep.pixels.size()) {
      continue;
    }
    SkBitmap bitmap;
    if (!bitmap.tryAllocPixels(info) ||
        !bitmap.writePixels(
            SkPixmap(info, rep.pixels.data(), info.minRowBytes()), 0, 0)) {
      continue;
    }
    image_skia.AddRepresentation(gfx::ImageSkiaRep(bitmap, rep.scale));
  }
  return Create(isolate, gfx::Image(image_skia));
}

// The counterpart of CreateFromRepresentations: pixels come out as tightly packed native
// premultiplied rows, the layout that function accepts. A representation whose pixels cannot be
// read is left out.
std::vector<NativeImageRepresentation> NativeImageWrapper::ListRepresentations()
    const {
  std::vector<NativeImageRepresentation> list;
  if (image_.IsEmpty()) {
    return list;
  }
  for (const gfx::ImageSkiaRep& rep : image_.ToImageSkia()->image_reps()) {
    const SkBitmap& bitmap = rep.GetBitmap();
    NativeImageRepresentation out;
    out.scale = rep.scale();
    out.width = bitmap.width();
    out.height = bitmap.height();
    const SkImageInfo info =
        SkImageInfo::MakeN32Premul(bitmap.width(), bitmap.height());
    out.pixels.resize(info.computeMinByteSize());
    if (!bitmap.readPixels(info, out.pixels.data(), info.minRowBytes(), 0, 0)) {
      continue;
    }
    list.push_back(std::move(out));
  }
  return list;
}

const char* NativeImageWrapper::GetTypeName() {
  return names::kTypeName;
}

gin::ObjectTemplateBuilder NativeImageWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = NativeImageWrapper;
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(names::kToPng, method(&W::EncodePng))
      .SetMethod(names::kToJpeg, method(&W::EncodeJpeg))
      .SetMethod(names::kToBitmap, method(&W::CopyPixels))
      .SetMethod(names::kGetBitmap, method(&W::CopyPixelsDeprecated))
      .SetMethod(names::kGetScaleFactors, method(&W::ListScaleFactors))
      .SetMethod(names::kGetNativeHandle, method(&W::NativeHandleUnsupported))
      .SetMethod(names::kToDataUrl, method(&W::EncodeDataUrl))
      .SetMethod(names::kIsEmpty, method(&W::IsEmpty))
      .SetMethod(names::kGetSize, method(&W::MeasureSize))
      .SetMethod(names::kSetTemplateImage, method(&W::SetTemplateFlag))
      .SetMethod(names::kIsTemplateImage, method(&W::GetTemplateFlag))
      .SetProperty(names::kTemplateProperty, method(&W::GetTemplateFlag))
      .SetMethod(names::kResize, method(&W::ResizeToOptions))
      .SetMethod(names::kCrop, method(&W::CropToRect))
      .SetMethod(names::kGetAspectRatio, method(&W::AspectRatio))
      .SetMethod(names::kAddRepresentation, method(&W::AppendRepresentation));
}

// The result refers into image_, or to a static empty representation that outlives the call, so it
// must be used before image_ changes.
const gfx::ImageSkiaRep& NativeImageWrapper::RepresentationForOptions(
    gin::Arguments* args) {
  static const gfx::ImageSkiaRep kNone;
  if (image_.IsEmpty()) {
    return kNone;
  }
  return image_.ToImageSkia()->GetRepresentation(ReadScaleFactor(args));
}

v8::Local<v8::Value> NativeImageWrapper::EncodePng(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // At 1.0 the image's own 1x PNG bytes are preferred; if there are none, the encoder below runs
  // on the representation instead.
  if (ReadScaleFactor(args) == 1.0f) {
    std::vector<uint8_t> png = image_.As1xPNGBytes();
    if (!png.empty()) {
      return BufferOf(isolate, png);
    }
  }
  std::vector<uint8_t> png;
  // The false argument tells the encoder not to discard transparency.
  if (!gfx::PNGCodec::EncodeBGRASkBitmap(
          RepresentationForOptions(args).GetBitmap(), false, &png)) {
    return EmptyBuffer(isolate);
  }
  return BufferOf(isolate, png);
}

v8::Local<v8::Value> NativeImageWrapper::EncodeJpeg(v8::Isolate* isolate,
                                                    int32_t quality) {
  std::vector<uint8_t> jpeg;
  if (!gfx::JPEGCodec::Encode(image_.AsBitmap(), quality, &jpeg)) {
    return EmptyBuffer(isolate);
  }
  return BufferOf(isolate, jpeg);
}

v8::Local<v8::Value> NativeImageWrapper::CopyPixels(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  const SkBitmap& bitmap = RepresentationForOptions(args).GetBitmap();
  const SkImageInfo info =
      SkImageInfo::MakeN32Premul(bitmap.width(), bitmap.height());
  const size_t size = info.computeMinByteSize();
  // Checked before allocating: an empty bitmap has no pixels to read, and SIZE_MAX means the byte
  // count overflowed.
  if (bitmap.drawsNothing() || size == SIZE_MAX) {
    return EmptyBuffer(isolate);
  }
  // The pixels are read straight into the memory that will back the buffer, which saves a second
  // copy. A 10 x 4 bitmap gives 160 bytes, and script changes to them do not reach the image.
  std::unique_ptr<v8::BackingStore> store =
      v8::ArrayBuffer::NewBackingStore(isolate, size);
  if (!store ||
      !bitmap.readPixels(info, store->Data(), info.minRowBytes(), 0, 0)) {
    return EmptyBuffer(isolate);
  }
  v8::Local<v8::ArrayBuffer> array =
      v8::ArrayBuffer::New(isolate, std::move(store));
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::New(isolate, array, 0, size).ToLocal(&buffer)) {
    return EmptyBuffer(isolate);
  }
  return buffer;
}

v8::Local<v8::Value> NativeImageWrapper::CopyPixelsDeprecated(
    gin::Arguments* args) {
  if (!g_deprecation_notice_emitted) {
    g_deprecation_notice_emitted = true;
    EmitDeprecationNotice(args->isolate(), names::kGetBitmapDeprecated, "");
  }
  return CopyPixels(args);
}

std::vector<float> NativeImageWrapper::ListScaleFactors() {
  std::vector<float> scales;
  if (image_.IsEmpty()) {
    return scales;
  }
  for (const gfx::ImageSkiaRep& rep : image_.ToImageSkia()->image_reps()) {
    scales.push_back(rep.scale());
  }
  return scales;
}

void NativeImageWrapper::NativeHandleUnsupported(v8::Isolate* isolate) {
  JsErrorRaiser(isolate).RaiseError(names::kNoNativeHandle);
}

std::string NativeImageWrapper::EncodeDataUrl(gin::Arguments* args) {
  std::vector<uint8_t> png;
  gfx::PNGCodec::EncodeBGRASkBitmap(RepresentationForOptions(args).GetBitmap(),
                                    false, &png);
  return MakeBase64DataUrl(
      names::kPngMediaType,
      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

bool NativeImageWrapper::IsEmpty() {
  return image_.IsEmpty();
}

v8::Local<v8::Value> NativeImageWrapper::MeasureSize(gin::Arguments* args) {
  gfx::Size size;
  // An empty image reports 0 x 0. GetWidth and GetHeight are in scale-independent units, so a
  // 200-pixel-wide representation at 2.0 measures 100.
  if (!image_.IsEmpty()) {
    const gfx::ImageSkiaRep& rep =
        image_.ToImageSkia()->GetRepresentation(ReadOptionalScale(args));
    size = gfx::Size(rep.GetWidth(), rep.GetHeight());
  }
  return gin::ConvertToV8(args->isolate(), size);
}

// Template images are a macOS notion; the flag is accepted and dropped, and GetTemplateFlag
// reports false whatever was set.
void NativeImageWrapper::SetTemplateFlag(bool) {}

bool NativeImageWrapper::GetTemplateFlag() {
  return false;
}

// Width and height are optional: one alone sets the other by the aspect ratio, both together are
// used as given even if that distorts the image, and with neither the current size is the target.
// scaleFactor only chooses which representation supplies that size and ratio; it does not multiply
// the target.
v8::Local<v8::Value> NativeImageWrapper::ResizeToOptions(
    gin::Arguments* args,
    v8::Local<v8::Object> options) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary dict(isolate, options);
  float scale = 1.0f;
  dict.Get(names::kScaleFactorKey, &scale);
  // The conditional yields a copy, and binding it to a const reference keeps that copy alive to
  // the end of the function.
  const gfx::ImageSkiaRep& rep =
      image_.IsEmpty() ? gfx::ImageSkiaRep()
                       : image_.ToImageSkia()->GetRepresentation(scale);
  const int w0 = std::max(rep.GetWidth(), 0);
  const int h0 = std::max(rep.GetHeight(), 0);
  int32_t width = 0;
  int32_t height = 0;
  const SizeOption width_option =
      ReadSizeOption(isolate, dict, names::kWidthKey, &width);
  if (width_option == SizeOption::kNotANumber) {
    return v8::Undefined(isolate);
  }
  const SizeOption height_option =
      ReadSizeOption(isolate, dict, names::kHeightKey, &height);
  if (height_option == SizeOption::kNotANumber) {
    return v8::Undefined(isolate);
  }
  const bool has_width = width_option == SizeOption::kNumber;
  const bool has_height = height_option == SizeOption::kNumber;
  const int w = has_width ? width : w0;
  const int h = has_height ? height : h0;
  if (w <= 0 && h <= 0) {
    return CreateEmptyNativeImage(isolate);
  }
  gfx::Size target(std::max(w, 0), std::max(h, 0));
  // Falls back to 1 when a side is zero, which avoids dividing by zero here and in 1.0f / aspect.
  const float aspect = w0 == 0 || h0 == 0 ? 1.0f : static_cast<float>(w0) / h0;
  if (has_width && !has_height) {
    // For a 200 x 100 image and {width: 50}, aspect is 2, so the square 50 x 50 is scaled by 1 and
    // 0.5 to 50 x 25; {height: 50} gives 100 x 50.
    target = gfx::ScaleToRoundedSize(gfx::Size(target.width(), target.width()),
                                     1.0f, 1.0f / aspect);
  } else if (has_height && !has_width) {
    target = gfx::ScaleToRoundedSize(
        gfx::Size(target.height(), target.height()), aspect, 1.0f);
  }
  std::string quality;
  auto method = skia::ImageOperations::RESIZE_BEST;
  if (dict.Get(names::kQualityKey, &quality)) {
    if (quality == names::kQualityGood) {
      method = skia::ImageOperations::RESIZE_GOOD;
    } else if (quality == names::kQualityBetter) {
      method = skia::ImageOperations::RESIZE_BETTER;
    }
  }
  gfx::ImageSkia resized;
  if (!image_.IsEmpty()) {
    resized = gfx::ImageSkiaOperations::CreateResizedImage(
        *image_.ToImageSkia(), method, target);
  }
  v8::Local<v8::Object> wrapper = Create(isolate, gfx::Image(resized)).first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

v8::Local<v8::Value> NativeImageWrapper::CropToRect(
    v8::Isolate* isolate,
    v8::Local<v8::Object> rect_object) {
  // All four members are required numbers; fractions are truncated.
  ScriptDictionary dict(isolate, rect_object);
  int32_t values[4] = {0, 0, 0, 0};
  const char* const keys[4] = {names::kXKey, names::kYKey, names::kWidthKey,
                               names::kHeightKey};
  for (int i = 0; i < 4; ++i) {
    const SizeOption option =
        ReadSizeOption(isolate, dict, keys[i], &values[i]);
    // ReadSizeOption raises for a wrong type but not for an absent member, so only that case
    // raises here; the next test returns for both.
    if (option == SizeOption::kAbsent) {
      JsErrorRaiser(isolate).RaiseTypeError(std::string(keys[i]) +
                                            " must be a number");
    }
    if (option != SizeOption::kNumber) {
      return v8::Undefined(isolate);
    }
  }
  const gfx::Rect rect(values[0], values[1], values[2], values[3]);
  gfx::ImageSkia cropped;
  if (!image_.IsEmpty()) {
    cropped =
        gfx::ImageSkiaOperations::ExtractSubset(*image_.ToImageSkia(), rect);
  }
  v8::Local<v8::Object> wrapper = Create(isolate, gfx::Image(cropped)).first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

float NativeImageWrapper::AspectRatio(gin::Arguments* args) {
  if (image_.IsEmpty()) {
    return 1.0f;
  }
  const gfx::ImageSkiaRep& rep =
      image_.ToImageSkia()->GetRepresentation(ReadOptionalScale(args));
  const int w = rep.GetWidth();
  const int h = rep.GetHeight();
  // An image without a positive width and height counts as square, which also avoids dividing by
  // zero.
  return w >= 1 && h >= 1 ? static_cast<float>(w) / h : 1.0f;
}

// Adds to this image from `buffer` or, when that is not a node Buffer, from `dataURL`. Data that
// does not decode, or another media type, adds nothing and raises no error here; a width or height
// that is not a number throws a TypeError.
void NativeImageWrapper::AppendRepresentation(v8::Isolate* isolate,
                                              v8::Local<v8::Object> options) {
  ScriptDictionary dict(isolate, options);
  int32_t width = 0;
  int32_t height = 0;
  float scale = 1.0f;
  // Missing sizes stay 0, which rules out the raw-pixel reading in DecodeBytesIntoImage and leaves
  // PNG and JPEG.
  if (ReadSizeOption(isolate, dict, names::kWidthKey, &width) ==
          SizeOption::kNotANumber ||
      ReadSizeOption(isolate, dict, names::kHeightKey, &height) ==
          SizeOption::kNotANumber) {
    return;
  }
  dict.Get(names::kScaleFactorKey, &scale);
  // Copies of an ImageSkia share their storage, so a representation added to this copy shows up in
  // image_ as well. An empty image_ has no storage to share, which is why the last step replaces
  // it.
  gfx::ImageSkia image_skia =
      image_.IsEmpty() ? gfx::ImageSkia() : *image_.ToImageSkia();
  bool added = false;
  v8::Local<v8::Value> buffer;
  std::string url;
  if (dict.Get(names::kBufferKey, &buffer) &&
      node::Buffer::HasInstance(buffer)) {
    added = DecodeBytesIntoImage(&image_skia, GetNodeBufferBytes(buffer), width,
                                 height, scale);
  } else if (dict.Get(names::kDataUrlKey, &url)) {
    std::string media_type;
    std::string data;
    if (ParseDataUrl(url, &media_type, &data)) {
      std::span<const uint8_t> bytes(
          reinterpret_cast<const uint8_t*>(data.data()), data.size());
      if (media_type == names::kJpegMediaType) {
        added = DecodeJpegIntoImage(&image_skia, bytes, scale);
      } else if (media_type == names::kPngMediaType) {
        added = DecodePngIntoImage(&image_skia, bytes, scale);
      }
    }
  }
  if (added && image_.IsEmpty()) {
    image_ = gfx::Image(image_skia);
  }
}

// Accepts a path or a native image. On false, `*out` may still point to a wrapper with an empty
// image, so callers must go by the return value.
bool ConvertToNativeImage(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          NativeImageWrapper** out,
                          ImageArgumentFailureMode mode) {
  std::string failure;
  base::FilePath path;
  if (ConvertToFilePath(isolate, value, &path)) {
    *out = NativeImageWrapper::CreateFromPath(isolate, path).second;
    if (!*out || (*out)->image().IsEmpty()) {
      failure = std::string(names::kLoadFailedPrefix) + path.value() + "'";
    }
  } else {
    *out = static_cast<NativeImageWrapper*>(
        UnwrapWrappedObject(isolate, value, &NativeImageWrapper::kWrapperInfo));
    if (!*out) {
      failure = names::kNotPathOrImage;
    }
  }
  if (failure.empty()) {
    return true;
  }
  // With a mode other than kThrow and kWarn the failure is silent.
  if (mode == ImageArgumentFailureMode::kThrow) {
    JsErrorRaiser(isolate).RaiseError(failure);
  } else if (mode == ImageArgumentFailureMode::kWarn) {
    LOG(WARNING) << failure;
  }
  return false;
}

// An undefined result means that the wrapper could not be created; an empty image by itself still
// gives an object.
v8::Local<v8::Value> CreateEmptyNativeImage(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper =
      NativeImageWrapper::Create(isolate, gfx::Image()).first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

}  // namespace vireo
