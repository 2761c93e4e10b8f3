#ifndef SRC_TYPES_IMAGE_NATIVE_IMAGE_WRAPPER_H_
#define SRC_TYPES_IMAGE_NATIVE_IMAGE_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/window_world.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// One representation of a native image in plain form: its scale and its
// native 32-bit premultiplied pixels, rows top to bottom without padding
// (width x height x 4 bytes). What the IPC value envelope carries.
struct NativeImageRepresentation {
  float scale = 1.0f;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The native object behind the script class of native images: an engine
// image with bitmaps at several scales. Made only by the factories below
// (script cannot construct one); deleted after its wrapper is collected.
// Lives on the thread of its isolate.
class NativeImageWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, NativeImageWrapper*>;

  // A new object around `image` (shared, not copied), with its wrapper;
  // both members null when no wrapper could be made.
  static Created Create(v8::Isolate* isolate, const gfx::Image& image);
  // The image file at `path` with its scale variants; an empty image when
  // nothing loads.
  static Created CreateFromPath(v8::Isolate* isolate,
                                const base::FilePath& path);
  // An image built from `representations` in order; one whose size and
  // pixel count disagree is skipped.
  static Created CreateFromRepresentations(
      v8::Isolate* isolate,
      const std::vector<NativeImageRepresentation>& representations);

  NativeImageWrapper(const NativeImageWrapper&) = delete;
  NativeImageWrapper& operator=(const NativeImageWrapper&) = delete;

  const gfx::Image& image() const { return image_; }
  // Every representation, in the image's order (empty for an empty image).
  std::vector<NativeImageRepresentation> ListRepresentations() const;
  // An icon of the representation nearest `width` pixels (the smallest not
  // narrower, else the widest), made once per width and owned by this
  // object; null for an empty image.
  HICON IconHandleForSize(int width);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  NativeImageWrapper(v8::Isolate* isolate, const gfx::Image& image);
  ~NativeImageWrapper() override;

  v8::Local<v8::Value> EncodePng(gin::Arguments* args);
  v8::Local<v8::Value> EncodeJpeg(v8::Isolate* isolate, int32_t quality);
  v8::Local<v8::Value> CopyPixels(gin::Arguments* args);
  v8::Local<v8::Value> CopyPixelsDeprecated(gin::Arguments* args);
  std::vector<float> ListScaleFactors();
  void NativeHandleUnsupported(v8::Isolate* isolate);
  std::string EncodeDataUrl(gin::Arguments* args);
  bool IsEmpty();
  v8::Local<v8::Value> MeasureSize(gin::Arguments* args);
  void SetTemplateFlag(bool flag);
  bool GetTemplateFlag();
  v8::Local<v8::Value> ResizeToOptions(gin::Arguments* args,
                                       v8::Local<v8::Object> options);
  v8::Local<v8::Value> CropToRect(v8::Isolate* isolate,
                                  v8::Local<v8::Object> rect);
  float AspectRatio(gin::Arguments* args);
  void AppendRepresentation(v8::Isolate* isolate,
                            v8::Local<v8::Object> options);

  // The representation for the scale factor of the call's options object.
  const gfx::ImageSkiaRep& RepresentationForOptions(gin::Arguments* args);

  gfx::Image image_;
  std::map<int, HICON> icons_;  // By width; owned.
  v8::Isolate* isolate_;        // Owns the wrapper; outlives this object.
  int64_t reported_memory_ = 0;
};

enum class ImageArgumentFailureMode { kThrow = 0, kWarn = 1, kSilent = 2 };

// A path string (or null, an empty path) loads a new image; a native image
// object is taken as it is. On failure (an image that did not load, any
// other value) reports per `mode` and returns false; in the path case
// `out` is set all the same.
bool ConvertToNativeImage(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          NativeImageWrapper** out,
                          ImageArgumentFailureMode mode);

// A native image object with an empty image, or empty on failure.
v8::Local<v8::Value> CreateEmptyNativeImage(v8::Isolate* isolate);

}  // namespace vireo

#endif  // SRC_TYPES_IMAGE_NATIVE_IMAGE_WRAPPER_H_
