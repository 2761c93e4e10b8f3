/*
 * Provides the script functions that make native images from paths, raw pixels, encoded bytes and
 * data URLs. Each one checks or decodes its input, then hands the result to NativeImageWrapper for
 * a script object. Wrong argument kinds end in undefined, mostly with an error thrown, whereas
 * well-formed input that yields no pixels tends to give an empty image. The functions sit on a
 * namespace object inside the module's exports, and registering the module also installs the IPC
 * codec for images.
 */
#include "src/api/image/native_image_module.h"

#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <string>

#include "platform/base/check.h"
#include "platform/gin/converter.h"
#include "src/api/image/native_image_ipc_codec.h"
#include "src/api/image/thumbnail_from_path.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/types/image/data_url.h"
#include "src/types/image/image_converters.h"
#include "src/types/image/image_decoders.h"
#include "src/types/image/image_size_options.h"
#include "src/types/image/native_image_names.h"
#include "src/types/image/native_image_wrapper.h"

namespace vireo {
namespace {

namespace names = native_image_names;

// Wraps an image for return to script. An empty handle must not be returned as a value, so a
// wrapper that could not be made becomes undefined.
v8::Local<v8::Value> ToScript(v8::Isolate* isolate,
                              const gfx::ImageSkia& image_skia) {
  v8::Local<v8::Object> wrapper =
      NativeImageWrapper::Create(isolate, gfx::Image(image_skia)).first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

v8::Local<v8::Value> CreateFromPath(v8::Isolate* isolate, base::FilePath path) {
  v8::Local<v8::Object> wrapper =
      NativeImageWrapper::CreateFromPath(isolate, path).first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

// Makes an image from uncompressed pixels. The buffer's type is checked first, then width, then
// height, then the byte count, so a call with several mistakes reports the first of these.
v8::Local<v8::Value> CreateNativeImageFromRawBitmap(
    gin::Arguments* args,
    v8::Local<v8::Value> buffer,
    v8::Local<v8::Object> options_object) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary options(isolate, options_object);
  if (!node::Buffer::HasInstance(buffer)) {
    ThrowErrorForArguments(args, names::kNotABuffer);
    return v8::Undefined(isolate);
  }
  int32_t width = 0;
  int32_t height = 0;
  switch (ReadSizeOption(isolate, options, names::kWidthKey, &width)) {
    case SizeOption::kAbsent:
      ThrowErrorForArguments(args, names::kWidthRequired);
      return v8::Undefined(isolate);
    // Returns without throwing an error of its own; only an absent width raises the "required"
    // error here. Height is treated the same way below.
    case SizeOption::kNotANumber:
      return v8::Undefined(isolate);
    case SizeOption::kNumber:
      break;
  }
  switch (ReadSizeOption(isolate, options, names::kHeightKey, &height)) {
    case SizeOption::kAbsent:
      ThrowErrorForArguments(args, names::kHeightRequired);
      return v8::Undefined(isolate);
    case SizeOption::kNotANumber:
      return v8::Undefined(isolate);
    case SizeOption::kNumber:
      break;
  }
  // Comes before the byte count check, so a zero or negative side gives an empty image whatever
  // the buffer holds, and the Skia calls below see positive sides only.
  if (width <= 0 || height <= 0) {
    return CreateEmptyNativeImage(isolate);
  }
  // N32 takes 4 bytes a pixel and the rows have no padding: a 2 x 3 image has rows of 8 bytes and
  // needs 24 bytes in all.
  const SkImageInfo info = SkImageInfo::MakeN32Premul(width, height);
  const size_t row_bytes = info.minRowBytes();
  const std::span<uint8_t> bytes = GetNodeBufferBytes(buffer);
  // The match must be exact; a buffer that is too long is refused just like one that is too short.
  if (bytes.size() != info.computeByteSize(row_bytes)) {
    ThrowErrorForArguments(args, names::kBadBufferSize);
    return v8::Undefined(isolate);
  }
  // The pixmap only points at the script's buffer. writePixels copies from it into the bitmap's
  // own memory, so later changes to the buffer do not reach the image.
  SkBitmap bitmap;
  if (!bitmap.tryAllocN32Pixels(width, height) ||
      !bitmap.writePixels(SkPixmap(info, bytes.data(), row_bytes), 0, 0)) {
    return CreateEmptyNativeImage(isolate);
  }
  // The scale used when the options give none; the result of Get is not checked.
  float scale = 1.0f;
  options.Get(names::kScaleFactorKey, &scale);
  return ToScript(isolate, gfx::ImageSkia::CreateFromBitmap(bitmap, scale));
}

v8::Local<v8::Value> CreateNativeImageFromEncodedBuffer(
    gin::Arguments* args,
    v8::Local<v8::Value> buffer) {
  v8::Isolate* isolate = args->isolate();
  if (!node::Buffer::HasInstance(buffer)) {
    ThrowErrorForArguments(args, names::kNotABuffer);
    return v8::Undefined(isolate);
  }
  int32_t width = 0;
  int32_t height = 0;
  double scale = 1.0;
  v8::Local<v8::Object> options_object;
  // The options are optional here. Without an object as the next argument, the decoder gets 0 for
  // width and height and a scale of 1.0.
  if (args->GetNext(&options_object)) {
    ScriptDictionary options(isolate, options_object);
    // An absent width or height is accepted and only a value that is not a number stops the call.
    // When width fails, height is not read.
    if (ReadSizeOption(isolate, options, names::kWidthKey, &width) ==
            SizeOption::kNotANumber ||
        ReadSizeOption(isolate, options, names::kHeightKey, &height) ==
            SizeOption::kNotANumber) {
      return v8::Undefined(isolate);
    }
    options.Get(names::kScaleFactorKey, &scale);
  }
  gfx::ImageSkia image_skia;
  // The outcome of decoding is not looked at: if the decoder leaves the image untouched, script
  // gets a wrapper around an empty image, not an error.
  DecodeBytesIntoImage(&image_skia, GetNodeBufferBytes(buffer), width, height,
                       scale);
  return ToScript(isolate, image_skia);
}

// Decodes JPEG and PNG only, chosen by the media type in the URL and not by the bytes. A URL that
// does not parse, or one of another type, leaves the image empty and throws nothing here.
v8::Local<v8::Value> CreateNativeImageFromDataUrl(v8::Isolate* isolate,
                                                  std::string url) {
  std::string media_type;
  std::string data;
  gfx::ImageSkia image_skia;
  if (ParseDataUrl(url, &media_type, &data)) {
    // A view into `data`, not a copy, so `data` has to outlive the decoding.
    std::span<const uint8_t> bytes(
        reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (media_type == names::kJpegMediaType) {
      DecodeJpegIntoImage(&image_skia, bytes, 1.0);
    } else if (media_type == names::kPngMediaType) {
      DecodePngIntoImage(&image_skia, bytes, 1.0);
    }
  }
  return ToScript(isolate, image_skia);
}

// There are no named system images on this platform.
v8::Local<v8::Value> CreateNamedNativeImage(v8::Isolate* isolate,
                                            std::string /*name*/) {
  return CreateEmptyNativeImage(isolate);
}

v8::Local<v8::Promise> ThumbnailFromPath(v8::Isolate* isolate,
                                         base::FilePath path,
                                         gfx::Size size) {
  return CreateThumbnailFromPath(isolate, path, size);
}

void FillNativeImageExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::Local<v8::Object> exports) {
  v8::Local<v8::Object> functions = v8::Object::New(isolate);
  // The Set call does real work inside the CHECK, which evaluates its condition in every build. A
  // pending exception counts as failure through FromMaybe(false) and ends the process.
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, names::kNamespace),
                  functions)
            .FromMaybe(false));
  SetExportMethod(isolate, functions, names::kCreateEmpty,
                  &CreateEmptyNativeImage);
  SetExportMethod(isolate, functions, names::kCreateFromPath, &CreateFromPath);
  SetExportMethod(isolate, functions, names::kCreateFromBitmap,
                  &CreateNativeImageFromRawBitmap);
  SetExportMethod(isolate, functions, names::kCreateFromBuffer,
                  &CreateNativeImageFromEncodedBuffer);
  SetExportMethod(isolate, functions, names::kCreateFromDataUrl,
                  &CreateNativeImageFromDataUrl);
  SetExportMethod(isolate, functions, names::kCreateFromNamedImage,
                  &CreateNamedNativeImage);
  SetExportMethod(isolate, functions, names::kCreateThumbnailFromPath,
                  &ThumbnailFromPath);
}

// Kept in static storage because registration passes on its address, which must stay valid while
// Node.js uses the module.
node::node_module g_native_image_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillNativeImageExports>);

}  // namespace

void RegisterNativeImageModule() {
  RegisterModuleBinding(&g_native_image_module);
  // Installed together with the module, so a process that can make images can also send and
  // receive them.
  InstallNativeImageIpcCodec();
}

}  // namespace vireo
