#ifndef SRC_API_IMAGE_NATIVE_IMAGE_IPC_CODEC_H_
#define SRC_API_IMAGE_NATIVE_IMAGE_IPC_CODEC_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "src/types/image/native_image_wrapper.h"

namespace vireo {

// A bitmap in its message form: one structure of width, height and the
// pixel bytes. What native images carry per representation in the IPC
// value envelope.
std::vector<uint8_t> EncodeBitmapBytes(
    const NativeImageRepresentation& representation);
// None for bytes that do not hold a whole, consistent bitmap (the pixel
// count must be width x height x 4). `scale` is not read from the bytes.
std::optional<NativeImageRepresentation> DecodeBitmapBytes(const void* data,
                                                           size_t size);

// Lets native images travel in the IPC value envelope of this process.
// Called once, before scripts run.
void InstallNativeImageIpcCodec();

}  // namespace vireo

#endif  // SRC_API_IMAGE_NATIVE_IMAGE_IPC_CODEC_H_
