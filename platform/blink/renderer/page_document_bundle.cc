#include "platform/blink/renderer/page_document_bundle.h"

#include <v8-isolate.h>
#include <v8-primitive.h>

#include <cstring>

// The bundle's bytes, placed by the assembler from the build's output file.
extern "C" const char vireo_page_document_bundle_start[];
extern "C" const char vireo_page_document_bundle_end[];
__asm__(
    ".section .rodata\n"
    ".global vireo_page_document_bundle_start\n"
    ".global vireo_page_document_bundle_end\n"
    ".balign 16\n"
    "vireo_page_document_bundle_start:\n"
    ".incbin \"" VIREO_PAGE_DOCUMENT_BUNDLE
    "\"\n"
    "vireo_page_document_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// The embedded text, never copied into the V8 heap.
class BundleResource : public v8::String::ExternalOneByteStringResource {
 public:
  const char* data() const override { return vireo_page_document_bundle_start; }
  size_t length() const override { return PageDocumentBundle::Text().size(); }
};

v8::MaybeLocal<v8::String> BundleSource(v8::Isolate* isolate) {
  return v8::String::NewExternalOneByte(isolate, new BundleResource);
}

}  // namespace

PageDocumentBundle& PageDocumentBundle::Get() {
  static PageDocumentBundle* const bundle = new PageDocumentBundle;
  return *bundle;
}

std::string_view PageDocumentBundle::Text() {
  return std::string_view(
      vireo_page_document_bundle_start,
      vireo_page_document_bundle_end - vireo_page_document_bundle_start);
}

v8::MaybeLocal<v8::Script> PageDocumentBundle::Compile(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> text;
  if (!BundleSource(isolate).ToLocal(&text)) {
    return {};
  }
  v8::ScriptOrigin origin(
      isolate, v8::String::NewFromUtf8Literal(isolate, "vireo:page-document"));
  std::unique_ptr<v8::ScriptCompiler::CachedData> cached;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (cache_) {
      // The copy lets V8 read it while another thread replaces the cache.
      auto* bytes = new uint8_t[cache_size_];
      std::memcpy(bytes, cache_.get(), cache_size_);
      cached = std::make_unique<v8::ScriptCompiler::CachedData>(
          bytes, cache_size_,
          v8::ScriptCompiler::CachedData::BufferPolicy::BufferOwned);
    }
  }
  const bool with_cache = cached != nullptr;
  v8::ScriptCompiler::Source source(text, origin, cached.release());
  v8::MaybeLocal<v8::Script> script = v8::ScriptCompiler::Compile(
      context, &source,
      with_cache ? v8::ScriptCompiler::kConsumeCodeCache
                 : v8::ScriptCompiler::kNoCompileOptions);
  std::lock_guard<std::mutex> hold(lock_);
  if (!with_cache) {
    last_kind_ = CompileKind::kFull;
  } else if (source.GetCachedData()->rejected) {
    last_kind_ = CompileKind::kCacheRejected;
    cache_.reset();
    cache_size_ = 0;
  } else {
    last_kind_ = CompileKind::kFromCache;
  }
  return script;
}

void PageDocumentBundle::KeepCodeCache(v8::Local<v8::Script> script) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (cache_) {
      return;
    }
  }
  std::unique_ptr<v8::ScriptCompiler::CachedData> data(
      v8::ScriptCompiler::CreateCodeCache(script->GetUnboundScript()));
  if (!data || data->length <= 0) {
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (cache_) {
    return;
  }
  cache_ = std::make_unique<uint8_t[]>(data->length);
  std::memcpy(cache_.get(), data->data, data->length);
  cache_size_ = data->length;
}

PageDocumentBundle::CompileKind PageDocumentBundle::last_compile_kind() const {
  std::lock_guard<std::mutex> hold(lock_);
  return last_kind_;
}

size_t PageDocumentBundle::code_cache_size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cache_size_;
}

#if defined(VIREO_TESTING)
void PageDocumentBundle::ClearCodeCacheForTesting() {
  std::lock_guard<std::mutex> hold(lock_);
  cache_.reset();
  cache_size_ = 0;
}
#endif

}  // namespace blink
