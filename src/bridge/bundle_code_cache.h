#ifndef SRC_BRIDGE_BUNDLE_CODE_CACHE_H_
#define SRC_BRIDGE_BUNDLE_CODE_CACHE_H_

#include <v8-script.h>

#include <memory>
#include <span>
#include <string_view>

#include "platform/gin/embedded_code_cache.h"

// The code caches of the runtime's script bundles, made at build time and
// embedded beside their texts, so that no process compiles a bundle from
// source. Any thread.

namespace vireo {

// V8's view of the build's cache of bundle `id` compiled as a function of
// `parameters` (names joined by commas), or null when there is none that
// fits (another parameter list, or bytes that fail their checksum).
std::unique_ptr<v8::ScriptCompiler::CachedData> NewBundleCachedData(
    std::string_view id,
    std::string_view parameters);

// What the calling thread's last bundle compile did, for tests and
// benchmarks.
enum class BundleCompileKind { kFromSource, kFromCache, kCacheRejected };
BundleCompileKind LastBundleCompileKind();
void SetLastBundleCompileKind(BundleCompileKind kind);

#if defined(VIREO_TESTING)
// Puts `cache` in place of the build's caches while it lives.
class ScopedBundleCodeCachesForTesting {
 public:
  explicit ScopedBundleCodeCachesForTesting(
      std::span<const gin::EmbeddedCodeCache> caches);
  ScopedBundleCodeCachesForTesting(const ScopedBundleCodeCachesForTesting&) =
      delete;
  ScopedBundleCodeCachesForTesting& operator=(
      const ScopedBundleCodeCachesForTesting&) = delete;
  ~ScopedBundleCodeCachesForTesting();
};

// The build's caches.
std::span<const gin::EmbeddedCodeCache> BuiltBundleCodeCachesForTesting();
#endif

}  // namespace vireo

#endif  // SRC_BRIDGE_BUNDLE_CODE_CACHE_H_
