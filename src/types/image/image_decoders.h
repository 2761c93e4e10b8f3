#ifndef SRC_TYPES_IMAGE_IMAGE_DECODERS_H_
#define SRC_TYPES_IMAGE_IMAGE_DECODERS_H_

#include <cstdint>
#include <span>

#include "platform/base/files/file_path.h"
#include "platform/ui/gfx/image_skia.h"

namespace vireo {

// The ways outside data becomes representations of an image. Each adds at
// most one representation per decoded input and returns whether it did;
// none reports an error, and bad input leaves `image` as it was. On the
// calling thread; the file loaders block.

bool DecodePngIntoImage(gfx::ImageSkia* image,
                        std::span<const uint8_t> bytes,
                        double scale);
// The bitmap is marked opaque.
bool DecodeJpegIntoImage(gfx::ImageSkia* image,
                         std::span<const uint8_t> bytes,
                         double scale);
// PNG, then JPEG, then (with a non-zero width and height) raw native 32-bit
// premultiplied pixels, of which the first width x height x 4 bytes are
// taken; a shorter span or a negative size adds nothing.
bool DecodeBytesIntoImage(gfx::ImageSkia* image,
                          std::span<const uint8_t> bytes,
                          int32_t width,
                          int32_t height,
                          double scale);
// The file's bytes as PNG or JPEG (never raw pixels).
bool ReadFileIntoImage(gfx::ImageSkia* image,
                       const base::FilePath& path,
                       double scale);
// The file, and its siblings named with each scale suffix; a file whose
// name carries a suffix is loaded alone at that scale. True when anything
// was added.
bool LoadImageFileVariants(gfx::ImageSkia* image, const base::FilePath& path);

}  // namespace vireo

#endif  // SRC_TYPES_IMAGE_IMAGE_DECODERS_H_
