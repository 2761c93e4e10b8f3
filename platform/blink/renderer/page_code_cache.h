#ifndef PLATFORM_BLINK_RENDERER_PAGE_CODE_CACHE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_CODE_CACHE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-script.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/loader/code_cache_host_ipc.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/url/gurl.h"

namespace blink {

class WebLocalFrame;

// What the browser keeps of one script's code cache.
struct ScriptCodeCache {
  // Whether the browser keeps one for the script at all.
  bool cacheable = false;
  // The SHA-256 of the script's text, in hex.
  std::string source_hash;
  // V8's data; empty when none was kept for this text under this V8.
  std::string data;
};

// The document's scripts' V8 code caches, which the browser keeps for the
// frame's session: a script of a scheme that has them (file, http(s), the
// code-cache schemes) and of some size compiles from the kept data when V8
// takes it (the same text, V8 version and flags), else from source, and
// then sends V8's data of it to keep. Data V8 rejects is compiled around,
// never trusted. Lives with its document's script runner, on the frame's
// thread.
class PageCodeCache {
 public:
  // Smaller scripts compile faster than their data would load.
  static constexpr size_t kMinCacheableSize = 1024;

  explicit PageCodeCache(WebLocalFrame* frame);
  PageCodeCache(const PageCodeCache&) = delete;
  PageCodeCache& operator=(const PageCodeCache&) = delete;
  ~PageCodeCache();

  // Whether a script of `source` kept under `url` may have a code cache:
  // its scheme keeps them and it is large enough.
  static bool MayKeep(const GURL& url, const std::string& source);

  // What the browser keeps for `source`, the text of the script at `url`.
  // `done` runs later, or at once when the script keeps none; it runs
  // also when the browser's end closes first (with no data).
  using FetchCallback = base::OnceCallback<void(ScriptCodeCache cache)>;
  void Fetch(const GURL& url, const std::string& source, FetchCallback done);

  // How `Compile` went.
  enum class CompileKind { kFromSource, kFromCache, kCacheRejected };
  // Compiles `source` named `url` in the entered `context`, from
  // `cache.data` when V8 takes it. Needs a handle scope; empty when the
  // text did not compile (the exception is pending in the caller's
  // `TryCatch`).
  static v8::MaybeLocal<v8::Script> Compile(v8::Local<v8::Context> context,
                                            const GURL& url,
                                            const std::string& source,
                                            const ScriptCodeCache& cache,
                                            CompileKind* kind);
  // The same for a module, with its `origin` made.
  static v8::MaybeLocal<v8::Module> CompileModule(
      v8::Isolate* isolate,
      const v8::ScriptOrigin& origin,
      v8::Local<v8::String> source,
      const ScriptCodeCache& cache,
      CompileKind* kind);
  // After `module` compiled: sends V8's data of it to keep, unless it came
  // from the kept data.
  void DidCompileModule(v8::Local<v8::Module> module,
                        const GURL& url,
                        const ScriptCodeCache& cache,
                        CompileKind kind);
  // After `script` ran: sends V8's data of it to keep, unless it came from
  // the kept data.
  void DidRun(v8::Local<v8::Script> script,
              const GURL& url,
              const ScriptCodeCache& cache,
              CompileKind kind);

  // The tag of this process's V8 version and flags, which cached data is
  // made under.
  static uint32_t V8Tag();
  // The hash `ScriptCodeCache::source_hash` holds.
  static std::string SourceHash(const std::string& source);

 private:
  bool EnsureHost();
  void Send(const GURL& url,
            const ScriptCodeCache& cache,
            std::unique_ptr<v8::ScriptCompiler::CachedData> data);
  void OnFetched(int id, const std::string& data);
  void OnHostGone();

  WebLocalFrame* const frame_;  // Owns the runner that owns this.
  mojo::Remote<mojom::CodeCacheHost> host_;
  bool host_failed_ = false;
  struct Pending {
    ScriptCodeCache cache;
    FetchCallback done;
  };
  std::map<int, Pending> pending_;
  int next_id_ = 1;
  base::WeakPtrFactory<PageCodeCache> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_CODE_CACHE_H_
