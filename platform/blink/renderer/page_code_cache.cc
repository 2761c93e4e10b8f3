/*
 * Saves V8 from compiling a page's larger scripts anew by keeping compiled code with the browser,
 * asked for by URL, source hash and V8 version tag. `Fetch` comes first and fills a
 * `ScriptCodeCache`; `Compile` or `CompileModule` uses its data and reports a `CompileKind`;
 * `DidRun` or `DidCompileModule` then sends fresh code unless the cache served. The same
 * `ScriptCodeCache` goes through all three steps, since it carries the hash and the permission to
 * store. Without the host, scripts compile from source.
 */
#include "platform/blink/renderer/page_code_cache.h"

#include <openssl/evp.h>
#include <v8-primitive.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/url_util.h"

namespace blink {
namespace {

bool SchemeKeepsCodeCache(const GURL& url) {
  if (url.SchemeIs("file") || url.SchemeIs("http") || url.SchemeIs("https")) {
    return true;
  }
  for (const std::string& scheme : url::GetCodeCacheSchemes()) {
    if (url.SchemeIs(scheme)) {
      return true;
    }
  }
  return false;
}

}  // namespace

PageCodeCache::PageCodeCache(WebLocalFrame* frame) : frame_(frame) {}

PageCodeCache::~PageCodeCache() = default;

// static
uint32_t PageCodeCache::V8Tag() {
  return v8::ScriptCompiler::CachedDataVersionTag();
}

// static
std::string PageCodeCache::SourceHash(const std::string& source) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // SHA-256 gives 32 bytes, so the hex string has 64 characters; a byte of 0xAF becomes "af" from
  // its high and low four bits.
  EVP_Digest(source.data(), source.size(), digest, &size, EVP_sha256(),
             nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 15]);
  }
  return hex;
}

bool PageCodeCache::EnsureHost() {
  if (host_.is_bound()) {
    return true;
  }
  // A failure is remembered, so later calls return without asking the frame again.
  if (host_failed_ || !frame_->EnsureBrowserRemote(&host_)) {
    host_failed_ = true;
    return false;
  }
  host_.set_disconnect_handler(
      base::BindOnce(&PageCodeCache::OnHostGone, weak_factory_.GetWeakPtr()));
  return true;
}

// static
bool PageCodeCache::MayKeep(const GURL& url, const std::string& source) {
  return source.size() >= kMinCacheableSize && SchemeKeepsCodeCache(url);
}

void PageCodeCache::Fetch(const GURL& url,
                          const std::string& source,
                          FetchCallback done) {
  ScriptCodeCache cache;
  // `EnsureHost` stands second so that a script not worth keeping does not bind the host.
  cache.cacheable = MayKeep(url, source) && EnsureHost();
  if (!cache.cacheable) {
    // This path runs `done` before `Fetch` returns, while `OnFetched` runs it later, so callers
    // must cope with both.
    std::move(done).Run(std::move(cache));
    return;
  }
  cache.source_hash = SourceHash(source);
  const int id = next_id_++;
  host_->FetchCachedCode(url.spec(), cache.source_hash, V8Tag(),
                         base::BindOnce(&PageCodeCache::OnFetched,
                                        weak_factory_.GetWeakPtr(), id));
  // The entry keeps what the reply does not bring: the hash for a later `Send`, and the callback.
  pending_[id] = {std::move(cache), std::move(done)};
}

void PageCodeCache::OnFetched(int id, const std::string& data) {
  auto found = pending_.find(id);
  if (found == pending_.end()) {
    return;
  }
  // The entry leaves the map before `done` runs, because `done` may call `Fetch` and change the
  // map. Empty data still leaves `cacheable` true: the script compiles from source and its code
  // can then be sent.
  Pending pending = std::move(found->second);
  pending_.erase(found);
  pending.cache.data = data;
  std::move(pending.done).Run(std::move(pending.cache));
}

void PageCodeCache::OnHostGone() {
  host_.reset();
  host_failed_ = true;
  // The answers will not come: each script compiles from source.
  std::map<int, Pending> pending = std::move(pending_);
  // The standard leaves a moved-from map valid but not surely empty.
  pending_.clear();
  base::WeakPtr<PageCodeCache> self = weak_factory_.GetWeakPtr();
  for (auto& [id, entry] : pending) {
    // Keeps `DidRun` and `DidCompileModule` from making a code cache that could not be sent.
    entry.cache.cacheable = false;
    // Posting keeps the callbacks out of this handler, so none runs while the loop goes over the
    // entries.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(std::move(entry.done), std::move(entry.cache)));
  }
}

// static
v8::MaybeLocal<v8::Script> PageCodeCache::Compile(
    v8::Local<v8::Context> context,
    const GURL& url,
    const std::string& source,
    const ScriptCodeCache& cache,
    CompileKind* kind) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> text;
  v8::Local<v8::String> name;
  if (!v8::String::NewFromUtf8(isolate, source.data(),
                               v8::NewStringType::kNormal,
                               static_cast<int>(source.size()))
           .ToLocal(&text) ||
      !v8::String::NewFromUtf8(isolate, url.spec().data(),
                               v8::NewStringType::kNormal,
                               static_cast<int>(url.spec().size()))
           .ToLocal(&name)) {
    *kind = CompileKind::kFromSource;
    return {};
  }
  // V8 hands this name back as `resource_name` when the script calls `import()`, so it is also the
  // base for its imports.
  v8::ScriptOrigin origin(isolate, name);
  if (cache.data.empty()) {
    *kind = CompileKind::kFromSource;
    v8::ScriptCompiler::Source plain(text, origin);
    return v8::ScriptCompiler::Compile(context, &plain);
  }
  // V8 reads the data in place; it stays ours.
  auto* data = new v8::ScriptCompiler::CachedData(
      reinterpret_cast<const uint8_t*>(cache.data.data()),
      static_cast<int>(cache.data.size()),
      v8::ScriptCompiler::CachedData::BufferNotOwned);
  // `cached` deletes the `CachedData` object but not the bytes, so `cache` has to live until the
  // compile is done.
  v8::ScriptCompiler::Source cached(text, origin, data);
  // V8 drops data that does not fit its version or the source and compiles the text instead, so
  // `script` can be good with `kCacheRejected`.
  v8::MaybeLocal<v8::Script> script = v8::ScriptCompiler::Compile(
      context, &cached, v8::ScriptCompiler::kConsumeCodeCache);
  *kind = cached.GetCachedData()->rejected ? CompileKind::kCacheRejected
                                           : CompileKind::kFromCache;
  return script;
}

// static
v8::MaybeLocal<v8::Module> PageCodeCache::CompileModule(
    v8::Isolate* isolate,
    const v8::ScriptOrigin& origin,
    v8::Local<v8::String> source,
    const ScriptCodeCache& cache,
    CompileKind* kind) {
  // Works as `Compile` does, but takes a ready string and an origin, which V8 requires to be
  // marked as a module's.
  if (cache.data.empty()) {
    *kind = CompileKind::kFromSource;
    v8::ScriptCompiler::Source plain(source, origin);
    return v8::ScriptCompiler::CompileModule(isolate, &plain);
  }
  auto* data = new v8::ScriptCompiler::CachedData(
      reinterpret_cast<const uint8_t*>(cache.data.data()),
      static_cast<int>(cache.data.size()),
      v8::ScriptCompiler::CachedData::BufferNotOwned);
  v8::ScriptCompiler::Source cached(source, origin, data);
  v8::MaybeLocal<v8::Module> module = v8::ScriptCompiler::CompileModule(
      isolate, &cached, v8::ScriptCompiler::kConsumeCodeCache);
  *kind = cached.GetCachedData()->rejected ? CompileKind::kCacheRejected
                                           : CompileKind::kFromCache;
  return module;
}

void PageCodeCache::DidCompileModule(v8::Local<v8::Module> module,
                                     const GURL& url,
                                     const ScriptCodeCache& cache,
                                     CompileKind kind) {
  // Rejected data passes this test, so fresh code is sent for the same URL and hash.
  if (!cache.cacheable || kind == CompileKind::kFromCache) {
    return;
  }
  Send(url, cache,
       std::unique_ptr<v8::ScriptCompiler::CachedData>(
           v8::ScriptCompiler::CreateCodeCache(
               module->GetUnboundModuleScript())));
}

void PageCodeCache::DidRun(v8::Local<v8::Script> script,
                           const GURL& url,
                           const ScriptCodeCache& cache,
                           CompileKind kind) {
  if (!cache.cacheable || kind == CompileKind::kFromCache) {
    return;
  }
  // Made after the run, the code can also hold functions V8 compiled lazily while the script ran.
  Send(url, cache,
       std::unique_ptr<v8::ScriptCompiler::CachedData>(
           v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript())));
}

void PageCodeCache::Send(const GURL& url,
                         const ScriptCodeCache& cache,
                         std::unique_ptr<v8::ScriptCompiler::CachedData> data) {
  // The host may have gone since `Fetch`, and V8 may have given no code.
  if (!data || data->length <= 0 || !host_.is_bound()) {
    return;
  }
  host_->DidGenerateCacheableMetadata(
      url.spec(), cache.source_hash, V8Tag(),
      std::string(reinterpret_cast<const char*>(data->data),
                  static_cast<size_t>(data->length)));
}

}  // namespace blink
