#ifndef PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-script.h>

#include <cstddef>
#include <mutex>
#include <string_view>

#include "platform/gin/embedded_code_cache.h"

namespace blink {

// The page document's DOM library: one ASCII script embedded at build time,
// with V8's code cache of it made at build time (after a first parse, so it
// also holds the functions parsing compiles), so that no process compiles it
// from source. Thread-safe: what the last compile did is guarded by `lock_`.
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

  // Compiles the bundle for `context`'s isolate, from the embedded code
  // cache when V8 accepts it (else from source). Empty when compiling threw.
  v8::MaybeLocal<v8::Script> Compile(v8::Local<v8::Context> context);

  // The code cache made at build time; null when the build made none.
  static const gin::EmbeddedCodeCache* EmbeddedCache();

  // What the last `Compile` did, for tests and benchmarks.
  enum class CompileKind { kFull, kFromCache, kCacheRejected };
  CompileKind last_compile_kind() const;
  // The size of the code cache `Compile` reads; 0 when there is none.
  size_t code_cache_size() const;
#if defined(VIREO_TESTING)
  // Makes `Compile` read `cache` (null: none, so it compiles from source)
  // in place of the embedded one; `Reset...` restores the embedded one.
  void SetCodeCacheForTesting(const gin::EmbeddedCodeCache* cache);
  void ResetCodeCacheForTesting();
  // Leaves the native tokenizer out of the contexts made from now on, so
  // that the library tokenizes with its own script (`on`: puts it back).
  static void SetNativeTokenizerForTesting(bool on);
#endif

 private:
  PageDocumentBundle() = default;

  const gin::EmbeddedCodeCache* cache() const;

  mutable std::mutex lock_;
  CompileKind last_kind_ = CompileKind::kFull;  // Guarded by `lock_`.
#if defined(VIREO_TESTING)
  bool test_cache_set_ = false;                         // Guarded by `lock_`.
  const gin::EmbeddedCodeCache* test_cache_ = nullptr;  // Guarded by `lock_`.
#endif
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_BUNDLE_H_
