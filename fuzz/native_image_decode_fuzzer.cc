// Feeds arbitrary bytes to the native-image decoders, as the image module's
// buffer and data-URL factories do: PNG, then JPEG, then raw pixels; and
// to the animated-image reader a page's images go through. Input: one byte
// choosing the raw width and height (0-15 each), then the bytes. Decoded
// images are encoded again, as `toPNG` and `toJPEG` would.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/gfx/codec/image_frames.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "src/types/image/image_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const int width = data[0] & 0x0F;
  const int height = data[0] >> 4;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  gfx::ImageSkia image;
  vireo::DecodeBytesIntoImage(&image, bytes, width, height, 1.0);
  vireo::DecodeJpegIntoImage(&image, bytes, 2.0);
  gfx::DecodeImageFrames(bytes);
  for (const gfx::ImageSkiaRep& rep : image.image_reps()) {
    std::vector<uint8_t> out;
    gfx::PNGCodec::EncodeBGRASkBitmap(rep.GetBitmap(), false, &out);
    gfx::JPEGCodec::Encode(rep.GetBitmap(), 50, &out);
  }
  return 0;
}
