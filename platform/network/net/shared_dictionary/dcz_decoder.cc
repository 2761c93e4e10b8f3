#include "platform/network/net/shared_dictionary/dcz_decoder.h"

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <memory>

namespace net {

namespace {

// Magic number 0x184D2A5E and a frame size of 32, little-endian.
constexpr std::string_view kHeaderPrefix("\x5e\x2a\x4d\x18\x20\x00\x00\x00", 8);
constexpr size_t kHashSize = 32;
// Windows up to 8 MiB, or larger with a dictionary to match (a window of
// 1.25 times the dictionary).
constexpr int kMaxWindowLog = 27;

struct ContextDeleter {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

}  // namespace

std::optional<std::string> DecodeDczBody(std::string_view body,
                                         std::string_view dictionary,
                                         std::string_view dictionary_sha256,
                                         size_t max_size) {
  if (body.size() < kHeaderPrefix.size() + kHashSize ||
      body.substr(0, kHeaderPrefix.size()) != kHeaderPrefix ||
      body.substr(kHeaderPrefix.size(), kHashSize) != dictionary_sha256) {
    return std::nullopt;
  }
  body.remove_prefix(kHeaderPrefix.size() + kHashSize);
  std::unique_ptr<ZSTD_DCtx, ContextDeleter> context(ZSTD_createDCtx());
  if (!context ||
      ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax,
                                          kMaxWindowLog)) ||
      ZSTD_isError(ZSTD_DCtx_loadDictionary_advanced(
          context.get(), dictionary.data(), dictionary.size(), ZSTD_dlm_byRef,
          ZSTD_dct_rawContent))) {
    return std::nullopt;
  }
  std::string out;
  ZSTD_inBuffer input{body.data(), body.size(), 0};
  std::string chunk(ZSTD_DStreamOutSize(), '\0');
  size_t last = 1;
  while (input.pos < input.size || last != 0) {
    ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
    const size_t before = input.pos;
    last = ZSTD_decompressStream(context.get(), &output, &input);
    if (ZSTD_isError(last)) {
      return std::nullopt;
    }
    out.append(chunk.data(), output.pos);
    if (out.size() > max_size) {
      return std::nullopt;
    }
    // Input all read, a frame still open and nothing more coming out: the
    // body was cut short.
    if (input.pos == input.size && before == input.pos && output.pos == 0 &&
        last != 0) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace net
