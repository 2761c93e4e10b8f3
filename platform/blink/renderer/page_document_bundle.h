#ifndef PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-script.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace blink {

// The page document's DOM library: one ASCII script embedded at build time.
// Compiling it costs tens of milliseconds, so the process keeps V8's code
// cache of it once a first page has parsed, and later contexts, in any
// isolate of the process, compile from that cache. Thread-safe: the cache is
// guarded by `lock_`.
class PageDocumentBundle {
 public:
  // The process's bundle; never deleted.
  static PageDocumentBundle& Get();

  PageDocumentBundle(const PageDocumentBundle&) = delete;
  PageDocumentBundle& operator=(const PageDocumentBundle&) = delete;

  static std::string_view Text();

  // A fresh context for the bundle: a bare V8 context with `atob` and the
  // native helpers the bundle's top level takes (and removes again). Needs
  // a handle scope.
  static v8::Local<v8::Context> NewContext(v8::Isolate* isolate);

  // Compiles the bundle for `context`'s isolate, from the code cache when
  // there is one that V8 accepts. Empty when compiling threw.
  v8::MaybeLocal<v8::Script> Compile(v8::Local<v8::Context> context);

  // Keeps the code cache of `script` (bound from this bundle) when the
  // process has none yet. Made after a first parse, it also holds the
  // functions parsing compiled lazily.
  void KeepCodeCache(v8::Local<v8::Script> script);

  // What the last `Compile` did, for tests and benchmarks.
  enum class CompileKind { kFull, kFromCache, kCacheRejected };
  CompileKind last_compile_kind() const;
  size_t code_cache_size() const;
#if defined(VIREO_TESTING)
  // Forgets the code cache, so the next compile is a full one.
  void ClearCodeCacheForTesting();
#endif

 private:
  PageDocumentBundle() = default;

  mutable std::mutex lock_;
  std::unique_ptr<uint8_t[]> cache_;            // Guarded by `lock_`.
  int cache_size_ = 0;                          // Guarded by `lock_`.
  CompileKind last_kind_ = CompileKind::kFull;  // Guarded by `lock_`.
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_
