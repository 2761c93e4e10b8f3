#ifndef PLATFORM_UI_GFX_CODEC_CODEC_INPUT_H_
#define PLATFORM_UI_GFX_CODEC_CODEC_INPUT_H_

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace gfx {

// Whether `input` begins with `signature`.
inline bool StartsWith(std::span<const uint8_t> input, const char* signature) {
  const size_t length = std::strlen(signature);
  return input.size() >= length &&
         std::memcmp(input.data(), signature, length) == 0;
}

// Encoded GIF bytes as the GIF library reads them, from memory.
struct GifInput {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

inline int ReadGif(GifFileType* file, GifByteType* to, int length) {
  auto* input = static_cast<GifInput*>(file->UserData);
  const size_t count =
      std::min<size_t>(length, input->bytes.size() - input->at);
  std::memcpy(to, input->bytes.data() + input->at, count);
  input->at += count;
  return static_cast<int>(count);
}

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_CODEC_INPUT_H_
