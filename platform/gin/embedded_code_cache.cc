/*
 * Finds a script's embedded code cache by name and, after recomputing the checksum over its bytes,
 * wraps those bytes for V8's script compiler.
 */
#include "platform/gin/embedded_code_cache.h"

#include <cstring>

namespace gin {

uint64_t CodeCacheChecksum(std::span<const uint8_t> bytes) {
  constexpr uint64_t kOffset = 0xcbf29ce484222325ull;
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t hash = kOffset;
  size_t i = 0;
  // Twenty bytes take two rounds here and four in the byte loop below.
  for (; i + sizeof(uint64_t) <= bytes.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    // Copied because the bytes need not be aligned for a 64-bit read.
    std::memcpy(&word, bytes.data() + i, sizeof(word));
    hash = (hash ^ word) * kPrime;
  }
  for (; i < bytes.size(); ++i) {
    hash = (hash ^ bytes[i]) * kPrime;
  }
  return hash;
}

std::unique_ptr<v8::ScriptCompiler::CachedData> NewCachedData(
    const EmbeddedCodeCache& cache) {
  if (cache.bytes.empty() || CodeCacheChecksum(cache.bytes) != cache.checksum) {
    return nullptr;
  }
  // `BufferNotOwned` keeps V8 from freeing the bytes, so they must outlive the result.
  return std::make_unique<v8::ScriptCompiler::CachedData>(
      cache.bytes.data(), static_cast<int>(cache.bytes.size()),
      v8::ScriptCompiler::CachedData::BufferNotOwned);
}

const EmbeddedCodeCache* FindEmbeddedCodeCache(
    std::span<const EmbeddedCodeCache> caches,
    std::string_view name) {
  for (const EmbeddedCodeCache& cache : caches) {
    if (cache.name == name) {
      return &cache;
    }
  }
  return nullptr;
}

}  // namespace gin
