/*
 * Gives scripts the bundled streams library and a zlib codec they drive by hand. A codec is a heap
 * object owned by the JavaScript handle that stands for it: a private property leads from handle
 * to codec, and a weak callback deletes the codec once the handle is collected. Pushing only
 * queues bytes; pulling runs zlib one step over the queue and returns one chunk. A caller pulls
 * until it gets null, pushes more, and passes `finish` once no input is left, repeating it until
 * null.
 */
#include "platform/blink/renderer/page_streams.h"

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-typed-array.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/gin/converter.h"

// The streams bundle, placed by the assembler from the build's output file.
extern "C" const char vireo_page_streams_bundle_start[];
extern "C" const char vireo_page_streams_bundle_end[];
// The bundle goes into read-only data byte for byte, from the path in the build's macro. The end
// label stands before the closing zero byte, so end minus start is the file's exact length.
__asm__(
    ".section .rodata\n"
    ".global vireo_page_streams_bundle_start\n"
    ".global vireo_page_streams_bundle_end\n"
    ".balign 16\n"
    "vireo_page_streams_bundle_start:\n"
    ".incbin \"" VIREO_PAGE_STREAMS_BUNDLE
    "\"\n"
    "vireo_page_streams_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// One compression or decompression under way. `input` holds what the
// codec has not taken yet, from `taken` on.
struct Codec {
  // zlib's state points back at this struct, so a codec must not move once started; it stays where
  // `new` put it. The zeroed fields select zlib's default allocator.
  z_stream stream{};
  bool inflate = false;
  bool ended = false;
  std::string input;
  size_t taken = 0;
  // Made weak right after it is set, so that the codec does not keep its own owner alive.
  v8::Global<v8::Object> handle;

  ~Codec() {
    // The flag picks the matching end call, so it has to be set before the codec is started or
    // deleted.
    if (inflate) {
      inflateEnd(&stream);
    } else {
      deflateEnd(&stream);
    }
  }
};

// ForApi gives the same private symbol for this name each time in an isolate, so what Zlib()
// stores CodecOf() finds. Ordinary property access does not show it.
v8::Local<v8::Private> CodecName(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             gin::StringToV8(isolate, "vireo-stream-codec"));
}

// Deleting the codec also resets its `handle`, which V8 requires of a weak callback before it
// returns.
void WeakCodec(const v8::WeakCallbackInfo<Codec>& info) {
  delete info.GetParameter();
}

// Null for a value without a codec: a plain object answers undefined for the private name, which
// is not an External. The pointer is good only while the handle lives, so callers keep no copy
// past their call.
Codec* CodecOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::Local<v8::Value> held;
  if (!value->IsObject() ||
      !value.As<v8::Object>()
           ->GetPrivate(isolate->GetCurrentContext(), CodecName(isolate))
           .ToLocal(&held) ||
      !held->IsExternal()) {
    return nullptr;
  }
  return static_cast<Codec*>(held.As<v8::External>()->Value());
}

void ThrowType(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

// The window bits zlib takes for `format`, 0 for none it knows.
int WindowBitsOf(std::string_view format) {
  // 15 is zlib's largest window, 32 KB. Adding 16 asks for the gzip wrapper, the plain number for
  // the zlib wrapper, and a negative one for raw data without header or checksum.
  if (format == "gzip") {
    return 15 + 16;
  }
  if (format == "deflate") {
    return 15;
  }
  if (format == "deflate-raw") {
    return -15;
  }
  return 0;
}

}  // namespace

// static
void PageStreams::Streams(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const std::string_view source(
      vireo_page_streams_bundle_start,
      static_cast<size_t>(vireo_page_streams_bundle_end -
                          vireo_page_streams_bundle_start));
  v8::ScriptOrigin origin(isolate, gin::StringToV8(isolate, "page-streams.js"));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  // The script's completion value is the maker. When compiling or running throws, the exception is
  // left pending for the caller.
  if (!v8::Script::Compile(context, gin::StringToV8(isolate, source), &origin)
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker)) {
    return;
  }
  info.GetReturnValue().Set(maker);
}

// static
void PageStreams::Zlib(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::String::Utf8Value format(isolate, info[0]);
  const int bits = *format ? WindowBitsOf(*format) : 0;
  if (bits == 0) {
    info.GetReturnValue().SetNull();
    return;
  }
  auto* codec = new Codec;
  codec->inflate = info[1]->BooleanValue(isolate);
  const int result =
      codec->inflate ? inflateInit2(&codec->stream, bits)
                     : deflateInit2(&codec->stream, Z_DEFAULT_COMPRESSION,
                                    Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) {
    // Ending a codec that never started does nothing.
    delete codec;
    ThrowType(isolate, "The codec could not start.");
    return;
  }
  v8::Local<v8::Object> handle = v8::Object::New(isolate);
  if (!handle
           ->SetPrivate(context, CodecName(isolate),
                        v8::External::New(isolate, codec))
           .FromMaybe(false)) {
    // No handle owns the codec yet, so it is freed by hand.
    delete codec;
    return;
  }
  codec->handle.Reset(isolate, handle);
  codec->handle.SetWeak(codec, &WeakCodec, v8::WeakCallbackType::kParameter);
  info.GetReturnValue().Set(handle);
}

// static
void PageStreams::ZlibPush(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Codec* codec = CodecOf(isolate, info[0]);
  if (!codec || !info[1]->IsArrayBufferView()) {
    ThrowType(isolate, "Illegal invocation");
    return;
  }
  v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
  // Once zlib has taken everything, the queue starts over instead of growing with the stream.
  // Otherwise new bytes go after the rest: with 10 bytes queued and 4 taken, 5 more land at offset
  // 10 and the next pull offers zlib 11.
  if (codec->taken == codec->input.size()) {
    codec->input.clear();
    codec->taken = 0;
  }
  const size_t at = codec->input.size();
  codec->input.resize(at + view->ByteLength());
  view->CopyContents(codec->input.data() + at, view->ByteLength());
}

// static
void PageStreams::ZlibPull(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Codec* codec = CodecOf(isolate, info[0]);
  if (!codec) {
    ThrowType(isolate, "Illegal invocation");
    return;
  }
  // At least one byte of room, since zlib cannot produce anything without it: 0 and undefined both
  // become 1.
  const uint32_t most = std::max<uint32_t>(
      1, info[1]->Uint32Value(isolate->GetCurrentContext()).FromMaybe(65536));
  const bool finish = info[2]->BooleanValue(isolate);
  const size_t pending = codec->input.size() - codec->taken;
  if (codec->ended) {
    if (codec->inflate && pending > 0) {
      ThrowType(isolate, "Junk found after end of compressed data.");
      return;
    }
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, most);
  z_stream& stream = codec->stream;
  // The pointers are set anew on each pull, as a push may have moved the queue's memory.
  stream.next_in = reinterpret_cast<Bytef*>(codec->input.data() + codec->taken);
  stream.avail_in = static_cast<uInt>(pending);
  stream.next_out = static_cast<Bytef*>(buffer->Data());
  stream.avail_out = most;
  const int result = codec->inflate
                         ? inflate(&stream, Z_NO_FLUSH)
                         : deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
  // What zlib left over stays queued: with 100 bytes in the queue and 30 left over, `taken`
  // becomes 70.
  codec->taken = codec->input.size() - stream.avail_in;
  const size_t produced = most - stream.avail_out;
  if (result == Z_STREAM_END) {
    codec->ended = true;
    if (codec->inflate && stream.avail_in > 0) {
      ThrowType(isolate, "Junk found after end of compressed data.");
      return;
    }
  } else if (result != Z_OK && result != Z_BUF_ERROR) {
    // Z_BUF_ERROR is let through above because it only means that no progress was possible, for
    // want of input or room.
    ThrowType(isolate, "The compressed data was not valid.");
    return;
  }
  // Output goes out before the truncation check, so a stream cut short still yields what could be
  // decoded, and the error comes on a later pull.
  if (produced > 0) {
    info.GetReturnValue().Set(v8::Uint8Array::New(buffer, 0, produced));
    return;
  }
  if (finish && codec->inflate && !codec->ended) {
    ThrowType(isolate, "The compressed data was truncated.");
    return;
  }
  info.GetReturnValue().SetNull();
}

}  // namespace blink
