/*
 * Flattens native images into IPC messages and rebuilds them on the other side. Write puts out a
 * count, then a scale, a byte length and an encoded bitmap for each representation; Read takes the
 * same fields in the same order, so the two must change together. EncodeBitmapBytes and
 * DecodeBitmapBytes handle the bitmap alone, which is why Read sets the scale itself after
 * decoding.
 */
#include "src/api/image/native_image_ipc_codec.h"

#include <v8.h>

#include "platform/base/no_destructor.h"
#include "platform/mojo/bindings/payload.h"
#include "src/bridge/ipc_host_object_codec.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {
namespace {

// Structure layout: header (8), width (4), height (4), pixels pointer (8).
constexpr uint32_t kBitmapStructSize = 24;
// Offsets count from the start of the structure, header included, and the last field ends at 16 +
// 8 = 24, the structure size.
constexpr size_t kWidthOffset = 8;
constexpr size_t kHeightOffset = 12;
constexpr size_t kPixelsOffset = 16;

class NativeImageIpcCodec : public IpcHostObjectCodec {
 public:
  bool IsNativeImage(v8::Isolate* isolate,
                     v8::Local<v8::Object> object) override {
    return Unwrap(isolate, object) != nullptr;
  }

  bool Write(v8::Isolate* isolate,
             v8::Local<v8::Object> object,
             IpcHostObjectWriter* writer) override {
    NativeImageWrapper* image = Unwrap(isolate, object);
    // Refused before the first write, so an object of another type leaves nothing half-written in
    // the message.
    if (!image) {
      return false;
    }
    const std::vector<NativeImageRepresentation> representations =
        image->ListRepresentations();
    // An image with no representations is written as a count of 0 and nothing more.
    writer->WriteVarint(static_cast<uint32_t>(representations.size()));
    for (const NativeImageRepresentation& representation : representations) {
      writer->WriteDouble(representation.scale);
      const std::vector<uint8_t> bytes = EncodeBitmapBytes(representation);
      writer->WriteVarint(static_cast<uint32_t>(bytes.size()));
      writer->WriteRawBytes(bytes.data(), bytes.size());
    }
    return true;
  }

  v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                  IpcHostObjectReader* reader) override {
    uint32_t count = 0;
    if (!reader->ReadVarint(&count)) {
      return {};
    }
    std::vector<NativeImageRepresentation> representations;
    // The count reserves no memory in advance. If it is larger than the data that follows, a read
    // fails and the whole image is dropped, not returned in part.
    for (uint32_t i = 0; i < count; ++i) {
      double scale = 0;
      uint32_t length = 0;
      const void* bytes = nullptr;
      if (!reader->ReadDouble(&scale) || !reader->ReadVarint(&length) ||
          !reader->ReadRawBytes(length, &bytes)) {
        return {};
      }
      std::optional<NativeImageRepresentation> representation =
          DecodeBitmapBytes(bytes, length);
      // Written as a negated comparison so that NaN is refused along with zero and negative
      // scales; `scale <= 0` would let NaN through.
      if (!representation || !(scale > 0)) {
        return {};
      }
      representation->scale = static_cast<float>(scale);
      representations.push_back(std::move(*representation));
    }
    NativeImageWrapper::Created created =
        NativeImageWrapper::CreateFromRepresentations(isolate, representations);
    if (created.first.IsEmpty()) {
      return {};
    }
    return created.first;
  }

 private:
  static NativeImageWrapper* Unwrap(v8::Isolate* isolate,
                                    v8::Local<v8::Object> object) {
    return static_cast<NativeImageWrapper*>(UnwrapWrappedObject(
        isolate, object, &NativeImageWrapper::kWrapperInfo));
  }
};

}  // namespace

std::vector<uint8_t> EncodeBitmapBytes(
    const NativeImageRepresentation& representation) {
  std::vector<uint8_t> payload;
  mojo::PayloadBuilder builder(&payload);
  const size_t bitmap = builder.AllocateStruct(kBitmapStructSize);
  builder.Write<uint32_t>(bitmap + kWidthOffset,
                          static_cast<uint32_t>(representation.width));
  builder.Write<uint32_t>(bitmap + kHeightOffset,
                          static_cast<uint32_t>(representation.height));
  // The pixels go in after the fixed structure, and the structure's pointer field is then set to
  // where they landed.
  const size_t pixels = builder.WriteBytes(representation.pixels.data(),
                                           representation.pixels.size());
  builder.SetPointer(bitmap + kPixelsOffset, pixels);
  return payload;
}

std::optional<NativeImageRepresentation> DecodeBitmapBytes(const void* data,
                                                           size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  const std::vector<uint8_t> payload(bytes, bytes + size);
  mojo::PayloadReader reader(payload);
  // The size is tested first because the reads at offsets 0, 8 and 12 need a whole 24-byte
  // structure to be there.
  if (size < kBitmapStructSize ||
      reader.Read<uint32_t>(0) != kBitmapStructSize) {
    return std::nullopt;
  }
  const uint32_t width = reader.Read<uint32_t>(kWidthOffset);
  const uint32_t height = reader.Read<uint32_t>(kHeightOffset);
  NativeImageRepresentation representation;
  // Both sides must fit an int, which also keeps the 64-bit product from overflowing. In 32 bits,
  // 65536 x 65536 x 4 would wrap to 0 and match an empty pixel array. A 2 x 3 bitmap must bring
  // exactly 24 bytes.
  if (width > INT32_MAX || height > INT32_MAX ||
      !reader.ReadBytes(kPixelsOffset, &representation.pixels) ||
      uint64_t{width} * height * 4 != representation.pixels.size()) {
    return std::nullopt;
  }
  representation.width = static_cast<int>(width);
  representation.height = static_cast<int>(height);
  return representation;
}

void InstallNativeImageIpcCodec() {
  // Never destroyed, so the pointer handed to the IPC layer stays valid until the process ends.
  static base::NoDestructor<NativeImageIpcCodec> codec;
  SetIpcHostObjectCodec(codec.get());
}

}  // namespace vireo
