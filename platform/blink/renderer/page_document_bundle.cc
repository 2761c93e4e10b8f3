/*
 * Embeds the page document's script in the binary and gives V8 what it needs to run it. The text
 * sits in read-only data between two assembler labels; `Text()` measures it and `BundleResource`
 * lends it to V8 without a copy. `Compile` looks for a code cache through `cache()`, compiles with
 * or without it, and records the outcome under `lock_`. `NewContext` builds the global object the
 * script starts from, with native functions defined here or gathered from other files. Testing
 * builds can swap the cache and switch off the native tokenizer, the latter through a process-wide
 * flag.
 */
#include "platform/blink/renderer/page_document_bundle.h"

#include <openssl/evp.h>
#include <v8-array-buffer.h>
#include <v8-exception.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-typed-array.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/time/time.h"
#include "platform/blink/renderer/canvas_2d_natives.h"
#include "platform/blink/renderer/html_tokenizer_natives.h"
#include "platform/blink/renderer/page_svg_paint.h"

// The bundle's bytes, placed by the assembler from the build's output file.
extern "C" const char vireo_page_document_bundle_start[];
// The label comes before the trailing zero byte, so end minus start is the script's length without
// that byte.
extern "C" const char vireo_page_document_bundle_end[];
// The path macro must expand to a string literal, since it is pasted between the quotes of
// `.incbin`. `.previous` goes back to the section in use before; without it, what follows would
// land in `.rodata`.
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

// The bundle's code cache, generated at build time by tools/code_cache.
extern const gin::EmbeddedCodeCache vireo_page_document_code_caches[];
extern const size_t vireo_page_document_code_caches_count;

namespace blink {
namespace {

// The bundle's script name; its code cache is made under the same one.
constexpr char kBundleName[] = "vireo:page-document";

// The embedded text, never copied into the V8 heap.
class BundleResource : public v8::String::ExternalOneByteStringResource {
 public:
  // Static data lives as long as the process, so the resource has nothing to free.
  const char* data() const override { return vireo_page_document_bundle_start; }
  size_t length() const override { return PageDocumentBundle::Text().size(); }
};

// Decodes base64 as `atob` does (ASCII whitespace skipped, padding
// optional); none when the text is not base64.
std::optional<std::string> DecodeBase64Text(v8::Isolate* isolate,
                                            v8::Local<v8::Value> value) {
  v8::String::Utf8Value input(isolate, value);
  // Null when the value could not be turned into a string, as when its `toString` throws.
  if (!*input) {
    return std::nullopt;
  }
  std::string clean;
  clean.reserve(input.length());
  for (int i = 0; i < input.length(); ++i) {
    char c = (*input)[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
      clean.push_back(c);
    }
  }
  // Puts back left-out padding, as the decoder takes whole groups of four: `QUI` becomes `QUI=`.
  // Empty text gets none.
  while (clean.size() % 4 != 0) {
    clean.push_back('=');
  }
  // Four characters make at most three bytes, so this is room for the largest result: 3 bytes for
  // `QUI=`.
  std::string out(clean.size() / 4 * 3, '\0');
  int size =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(clean.data()),
                      static_cast<int>(clean.size()));
  if (size < 0) {
    return std::nullopt;
  }
  // The decoder counts padding as zero bytes.
  for (size_t i = clean.size(); i > 0 && clean[i - 1] == '='; --i) {
    // For `QUI=` the decoder reports 3, the one `=` takes it to 2, and the result is the two bytes
    // `AB`.
    --size;
  }
  // More padding than decoded bytes would leave a negative size, which would be huge as a
  // `size_t`; it is held at 0.
  out.resize(size < 0 ? 0 : static_cast<size_t>(size));
  return out;
}

void ThrowNotBase64(v8::Isolate* isolate) {
  isolate->ThrowException(v8::Exception::Error(
      v8::String::NewFromUtf8Literal(isolate, "The text is not base64.")));
}

// Gives a string with one character per decoded byte, so the byte 0xFF becomes U+00FF and is not
// read as UTF-8.
void Atob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::optional<std::string> bytes = DecodeBase64Text(isolate, info[0]);
  if (!bytes) {
    ThrowNotBase64(isolate);
    return;
  }
  v8::Local<v8::String> result;
  if (v8::String::NewFromOneByte(
          isolate, reinterpret_cast<const uint8_t*>(bytes->data()),
          v8::NewStringType::kNormal, static_cast<int>(bytes->size()))
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

// The entity tables' form: base64 of little-endian 16-bit words, as a
// `Uint16Array` (a trailing odd byte is dropped).
void Base64ToUint16(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::optional<std::string> bytes = DecodeBase64Text(isolate, info[0]);
  if (!bytes) {
    ThrowNotBase64(isolate);
    return;
  }
  const size_t count = bytes->size() / 2;
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, count * sizeof(uint16_t));
  auto* words = static_cast<uint8_t*>(buffer->Data());
  for (size_t i = 0; i < count; ++i) {
    // Built by shifts, the word has the same value on any host: bytes 0x41, 0x42 give 0x4241. The
    // unsigned casts keep a byte of 0x80 or more from being sign-extended over the other half.
    const uint16_t word = static_cast<uint8_t>((*bytes)[2 * i]) |
                          static_cast<uint8_t>((*bytes)[2 * i + 1]) << 8;
    // Stored in the host's own byte order, which is the order a `Uint16Array` reads.
    std::memcpy(words + 2 * i, &word, sizeof(word));
  }
  info.GetReturnValue().Set(v8::Uint16Array::New(buffer, 0, count));
}

#if defined(VIREO_TESTING)
// Atomic, so one thread can set it while another makes a context. The sense is inverted: false
// means the tokenizer is offered.
std::atomic<bool> g_native_tokenizer_off{false};
#endif

bool NativeTokenizerOn() {
#if defined(VIREO_TESTING)
  return !g_native_tokenizer_off.load();
#else
  return true;
#endif
}

// The monotonic clock in milliseconds, for the documents' `performance`.
void MonotonicNow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      (base::TimeTicks::Now() - base::TimeTicks()).InMillisecondsF());
}

// V8 takes over the resource and disposes of it when the string is collected, so each call
// allocates a new one and does not delete it.
v8::MaybeLocal<v8::String> BundleSource(v8::Isolate* isolate) {
  return v8::String::NewExternalOneByte(isolate, new BundleResource);
}

}  // namespace

PageDocumentBundle& PageDocumentBundle::Get() {
  // Initialized once even when threads race here. Holding a pointer means no destructor runs at
  // exit, so a thread still running then can go on using the bundle and its mutex.
  static PageDocumentBundle* const bundle = new PageDocumentBundle;
  return *bundle;
}

v8::Local<v8::Context> PageDocumentBundle::NewContext(v8::Isolate* isolate) {
  v8::Local<v8::ObjectTemplate> natives = v8::ObjectTemplate::New(isolate);
  natives->Set(isolate, "base64ToUint16",
               v8::FunctionTemplate::New(isolate, Base64ToUint16));
  natives->Set(isolate, "monotonicNow",
               v8::FunctionTemplate::New(isolate, MonotonicNow));
  // Drawings measure their text with the canvas's fonts.
  for (const auto& [name, callback] : Canvas2dNatives()) {
    // Only this entry of the canvas's table is taken, and it is offered under another name; if the
    // table had no such entry, `measureText` would be absent.
    if (std::string_view(name) == "measure") {
      natives->Set(isolate, "measureText",
                   v8::FunctionTemplate::New(isolate, callback));
    }
  }
  // Shapes are hit by their outline as the painter draws them.
  natives->Set(isolate, "drawingCoversOrigin",
               v8::FunctionTemplate::New(isolate, DrawingCoversOrigin));
  // The flag is read only here, so a context keeps the choice it was made with.
  if (NativeTokenizerOn()) {
    natives->Set(isolate, "tokenizeHtml",
                 v8::FunctionTemplate::New(isolate, TokenizeHtmlForDocument));
  }
  v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate);
  global->Set(isolate, "atob", v8::FunctionTemplate::New(isolate, Atob));
  // The helpers hang on one object, so the script has a single global name to take and remove.
  global->Set(isolate, "vireoPageDocumentNatives", natives);
  return v8::Context::New(isolate, nullptr, global);
}

std::string_view PageDocumentBundle::Text() {
  return std::string_view(
      vireo_page_document_bundle_start,
      vireo_page_document_bundle_end - vireo_page_document_bundle_start);
}

// Takes `lock_` itself in testing builds, so it must not be called with `lock_` held: the mutex is
// not recursive.
const gin::EmbeddedCodeCache* PageDocumentBundle::cache() const {
#if defined(VIREO_TESTING)
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A separate flag, because a null `test_cache_` is itself a setting: compile with no cache.
    if (test_cache_set_) {
      return test_cache_;
    }
  }
#endif
  return EmbeddedCache();
}

// static
const gin::EmbeddedCodeCache* PageDocumentBundle::EmbeddedCache() {
  return gin::FindEmbeddedCodeCache(
      {vireo_page_document_code_caches, vireo_page_document_code_caches_count},
      kBundleName);
}

v8::MaybeLocal<v8::Script> PageDocumentBundle::Compile(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> text;
  // Failing here returns before `last_kind_` is written, so it still tells of the compile before.
  if (!BundleSource(isolate).ToLocal(&text)) {
    return {};
  }
  v8::ScriptOrigin origin(isolate,
                          v8::String::NewFromUtf8Literal(isolate, kBundleName));
  std::unique_ptr<v8::ScriptCompiler::CachedData> cached;
  // Looked up before `lock_` is taken below, since `cache()` may lock it too.
  if (const gin::EmbeddedCodeCache* embedded = cache()) {
    cached = gin::NewCachedData(*embedded);
  }
  // Noted before `release()` hands the data to `source` and empties this pointer.
  const bool with_cache = cached != nullptr;
  v8::ScriptCompiler::Source source(text, origin, cached.release());
  v8::MaybeLocal<v8::Script> script = v8::ScriptCompiler::Compile(
      context, &source,
      with_cache ? v8::ScriptCompiler::kConsumeCodeCache
                 : v8::ScriptCompiler::kNoCompileOptions);
  // Taken only after V8's work, so concurrent compiles do not wait for each other here;
  // `last_kind_` tells of whichever gets here last, even if its script came out empty.
  std::lock_guard<std::mutex> hold(lock_);
  if (!with_cache) {
    last_kind_ = CompileKind::kFull;
  } else if (source.GetCachedData()->rejected) {
    // V8 sets `rejected` while compiling and then falls back to the source text, so this case can
    // still yield a script.
    last_kind_ = CompileKind::kCacheRejected;
  } else {
    last_kind_ = CompileKind::kFromCache;
  }
  return script;
}

PageDocumentBundle::CompileKind PageDocumentBundle::last_compile_kind() const {
  std::lock_guard<std::mutex> hold(lock_);
  return last_kind_;
}

size_t PageDocumentBundle::code_cache_size() const {
  // Goes through `cache()`, so a cache set for testing is the one measured.
  const gin::EmbeddedCodeCache* embedded = cache();
  return embedded ? embedded->bytes.size() : 0;
}

#if defined(VIREO_TESTING)
void PageDocumentBundle::SetCodeCacheForTesting(
    const gin::EmbeddedCodeCache* cache) {
  std::lock_guard<std::mutex> hold(lock_);
  test_cache_set_ = true;
  // Only the pointer is kept, so the cache must stay alive until it is replaced or reset.
  test_cache_ = cache;
}

// static
void PageDocumentBundle::SetNativeTokenizerForTesting(bool on) {
  g_native_tokenizer_off.store(!on);
}

void PageDocumentBundle::ResetCodeCacheForTesting() {
  std::lock_guard<std::mutex> hold(lock_);
  test_cache_set_ = false;
  test_cache_ = nullptr;
}
#endif

}  // namespace blink
