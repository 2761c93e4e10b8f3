#ifndef PLATFORM_GIN_EMBEDDED_CODE_CACHE_H_
#define PLATFORM_GIN_EMBEDDED_CODE_CACHE_H_

#include <v8-script.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace gin {

// V8's code cache of one of the executable's own scripts, made at build time
// by tools/code_cache with the V8 the executable links, and embedded beside
// the script's text. V8 checks its version, flags and the source's length
// when it reads one and compiles from source when they differ; the
// build-time checksum guards the bytes themselves.
struct EmbeddedCodeCache {
  // The script's name, as the build gave it.
  std::string_view name;
  // The parameter names of a script compiled as a function, joined by
  // commas; empty for a plain script. A cache is used only for the same
  // parameters, which V8 does not check.
  std::string_view parameters;
  std::span<const uint8_t> bytes;
  uint64_t checksum = 0;
};

// The checksum the build records (64-bit FNV-1a over the bytes, eight at a
// time).
uint64_t CodeCacheChecksum(std::span<const uint8_t> bytes);

// V8's view of `cache` (not copied: the bytes are static), or null when its
// bytes do not match their checksum.
std::unique_ptr<v8::ScriptCompiler::CachedData> NewCachedData(
    const EmbeddedCodeCache& cache);

// The cache named `name` in `caches`, or null.
const EmbeddedCodeCache* FindEmbeddedCodeCache(
    std::span<const EmbeddedCodeCache> caches,
    std::string_view name);

}  // namespace gin

#endif  // PLATFORM_GIN_EMBEDDED_CODE_CACHE_H_
