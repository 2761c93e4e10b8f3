/*
 * Finds a bundle's embedded V8 code cache by id and returns it as V8 cached data, provided it was
 * built for the same parameter list. The compile kind kept here is a separate per-thread value: it
 * changes only when a caller sets it, not when a cache is looked up.
 */
#include "src/bridge/bundle_code_cache.h"

#include <atomic>

// The caches, generated at build time by tools/code_cache.
extern const gin::EmbeddedCodeCache vireo_bundle_code_caches[];
extern const size_t vireo_bundle_code_caches_count;

namespace vireo {
namespace {

thread_local BundleCompileKind g_last_kind = BundleCompileKind::kFromSource;

#if defined(VIREO_TESTING)
std::atomic<const std::span<const gin::EmbeddedCodeCache>*> g_test_caches{
    nullptr};
#endif

std::span<const gin::EmbeddedCodeCache> Caches() {
#if defined(VIREO_TESTING)
  if (const auto* caches = g_test_caches.load()) {
    return *caches;
  }
#endif
  return {vireo_bundle_code_caches, vireo_bundle_code_caches_count};
}

}  // namespace

std::unique_ptr<v8::ScriptCompiler::CachedData> NewBundleCachedData(
    std::string_view id,
    std::string_view parameters) {
  const gin::EmbeddedCodeCache* cache =
      gin::FindEmbeddedCodeCache(Caches(), id);
  // The parameter lists are compared as whole strings, so a cache built for "a,b" is refused for
  // "a, b".
  if (!cache || cache->parameters != parameters) {
    return nullptr;
  }
  return gin::NewCachedData(*cache);
}

BundleCompileKind LastBundleCompileKind() {
  return g_last_kind;
}

void SetLastBundleCompileKind(BundleCompileKind kind) {
  g_last_kind = kind;
}

#if defined(VIREO_TESTING)
ScopedBundleCodeCachesForTesting::ScopedBundleCodeCachesForTesting(
    std::span<const gin::EmbeddedCodeCache> caches) {
  // Only the span is copied to the heap, not its elements, so the array behind it must outlive
  // this object.
  g_test_caches = new std::span<const gin::EmbeddedCodeCache>(caches);
}

ScopedBundleCodeCachesForTesting::~ScopedBundleCodeCachesForTesting() {
  delete g_test_caches.exchange(nullptr);
}

std::span<const gin::EmbeddedCodeCache> BuiltBundleCodeCachesForTesting() {
  return {vireo_bundle_code_caches, vireo_bundle_code_caches_count};
}
#endif

}  // namespace vireo
