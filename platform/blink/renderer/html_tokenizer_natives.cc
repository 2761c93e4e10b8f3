/*
 * Bridges script to the native tokenizer: a V8 callback copies the string argument into a buffer
 * of its own, runs the overload for its character width, and returns the tokens in a fresh
 * `Int32Array`. A non-string throws, while a text over the token limit returns undefined without
 * an exception, so the caller has to tell the two apart.
 */
#include "platform/blink/renderer/html_tokenizer_natives.h"

#include <v8-array-buffer.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/blink/renderer/html_tokenizer.h"

namespace blink {
namespace {

// 256 MiB of tokens: past that a text is pathological, and the library's
// own tokenizer takes it.
constexpr size_t kMaxTokenInts = size_t{64} << 20;

#if defined(VIREO_TESTING)
std::atomic<size_t> g_runs{0};
#endif

}  // namespace

void TokenizeHtmlForDocument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsString()) {
    isolate->ThrowException(v8::Exception::TypeError(
        v8::String::NewFromUtf8Literal(isolate, "text must be a string")));
    return;
  }
  v8::Local<v8::String> text = info[0].As<v8::String>();
  const bool xml = info[1]->BooleanValue(isolate);
  const int length = text->Length();
  std::vector<int32_t> tokens;
  // A guess of one integer per four characters, so 1000 characters reserve 266; the vector still
  // grows past it when markup is dense.
  tokens.reserve(std::min(kMaxTokenInts, static_cast<size_t>(length) / 4 + 16));
  bool fits;
  // One-byte strings hold one Latin-1 byte per UTF-16 unit, so token offsets mean the same in both
  // branches.
  if (text->IsOneByte()) {
    std::vector<uint8_t> chars(static_cast<size_t>(length));
    text->WriteOneByte(isolate, chars.data(), 0, length,
                       v8::String::NO_NULL_TERMINATION);
    fits = TokenizeHtml(std::span<const uint8_t>(chars), xml, kMaxTokenInts,
                        &tokens);
  } else {
    std::vector<uint16_t> chars(static_cast<size_t>(length));
    text->Write(isolate, chars.data(), 0, length,
                v8::String::NO_NULL_TERMINATION);
    fits = TokenizeHtml(std::span<const uint16_t>(chars), xml, kMaxTokenInts,
                        &tokens);
  }
#if defined(VIREO_TESTING)
  g_runs.fetch_add(1, std::memory_order_relaxed);
#endif
  if (!fits) {
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, tokens.size() * sizeof(int32_t));
  // An empty vector's `data()` may be null, which `memcpy` must not be given even for zero bytes.
  if (!tokens.empty()) {
    std::memcpy(buffer->Data(), tokens.data(), tokens.size() * sizeof(int32_t));
  }
  info.GetReturnValue().Set(v8::Int32Array::New(buffer, 0, tokens.size()));
}

#if defined(VIREO_TESTING)
size_t NativeTokenizerRunsForTesting() {
  return g_runs.load(std::memory_order_relaxed);
}
#endif

}  // namespace blink
