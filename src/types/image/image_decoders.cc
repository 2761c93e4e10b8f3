/*
 * Turns encoded or raw bytes, and files, into scaled representations of an ImageSkia. The file
 * loaders read the bytes and hand them to DecodeBytesIntoImage, which tries PNG, JPEG and then raw
 * pixels; the decoders end in AddBitmap, the one place here that changes the image. A failed
 * decode shows up as a bitmap that draws nothing, which AddBitmap refuses.
 */
#include "src/types/image/image_decoders.h"

#include <fnmatch.h>

#include <string>

#include "platform/base/strings/string_util.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "src/types/image/image_file_reader.h"
#include "src/types/image/native_image_names.h"

namespace vireo {
namespace {

bool AddBitmap(gfx::ImageSkia* image, const SkBitmap& bitmap, double scale) {
  if (bitmap.drawsNothing()) {
    return false;
  }
  image->AddRepresentation(
      gfx::ImageSkiaRep(bitmap, static_cast<float>(scale)));
  return true;
}

base::FilePath InsertBeforeExtension(const base::FilePath& path,
                                     const char* suffix) {
  return base::FilePath(path.RemoveExtension().value() + suffix +
                        path.Extension());
}

}  // namespace

bool DecodePngIntoImage(gfx::ImageSkia* image,
                        std::span<const uint8_t> bytes,
                        double scale) {
  return AddBitmap(image, gfx::PNGCodec::Decode(bytes), scale);
}

bool DecodeJpegIntoImage(gfx::ImageSkia* image,
                         std::span<const uint8_t> bytes,
                         double scale) {
  SkBitmap bitmap = gfx::JPEGCodec::Decode(bytes);
  // JPEG has no alpha channel, so marking the pixels opaque loses nothing and lets drawing skip
  // blending.
  bitmap.setAlphaType(kOpaque_SkAlphaType);
  return AddBitmap(image, bitmap, scale);
}

bool DecodeBytesIntoImage(gfx::ImageSkia* image,
                          std::span<const uint8_t> bytes,
                          int32_t width,
                          int32_t height,
                          double scale) {
  if (DecodePngIntoImage(image, bytes, scale) ||
      DecodeJpegIntoImage(image, bytes, scale)) {
    return true;
  }
  // Zero in either dimension means that the caller offers no raw pixels.
  if (width == 0 || height == 0) {
    return false;
  }
  const SkImageInfo info = SkImageInfo::MakeN32Premul(width, height);
  const size_t row_bytes = info.minRowBytes();
  const size_t needed = info.computeByteSize(row_bytes);
  // computeByteSize returns SIZE_MAX on overflow. A 10 x 4 image needs 40 bytes a row and 160 in
  // all; extra bytes are ignored.
  if (needed == SIZE_MAX || bytes.size() < needed) {
    return false;
  }
  SkBitmap bitmap;
  // writePixels copies into memory the bitmap owns, so the span need not outlive the call.
  if (!bitmap.tryAllocN32Pixels(width, height) ||
      !bitmap.writePixels(SkPixmap(info, bytes.data(), row_bytes), 0, 0)) {
    return false;
  }
  return AddBitmap(image, bitmap, scale);
}

bool ReadFileIntoImage(gfx::ImageSkia* image,
                       const base::FilePath& path,
                       double scale) {
  std::string contents;
  if (!ReadImageFileBytes(path, &contents)) {
    return false;
  }
  return DecodeBytesIntoImage(
      image,
      std::span(reinterpret_cast<const uint8_t*>(contents.data()),
                contents.size()),
      0, 0, scale);
}

bool LoadImageFileVariants(gfx::ImageSkia* image, const base::FilePath& path) {
  const std::string name = path.BaseName().RemoveExtension().value();
  // "icon@2x" loads alone at 2.0. A name that fits the pattern but ends in no listed suffix, such
  // as "icon@7x", loads alone at 1.0.
  if (fnmatch(native_image_names::kScaleNamePattern, name.c_str(), 0) == 0) {
    float scale = 1.0f;
    for (const auto& entry : native_image_names::kScaleSuffixes) {
      if (base::EndsWith(name, entry.suffix,
                         base::CompareCase::INSENSITIVE_ASCII)) {
        scale = entry.scale;
        break;
      }
    }
    return ReadFileIntoImage(image, path, scale);
  }
  bool added = ReadFileIntoImage(image, path, 1.0);
  for (const auto& entry : native_image_names::kScaleSuffixes) {
    // |= evaluates its right side even when `added` is already true, so each suffix is tried; a
    // missing sibling just adds nothing.
    added |= ReadFileIntoImage(image, InsertBeforeExtension(path, entry.suffix),
                               entry.scale);
  }
  return added;
}

}  // namespace vireo
