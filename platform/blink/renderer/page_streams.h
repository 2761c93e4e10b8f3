#ifndef PLATFORM_BLINK_RENDERER_PAGE_STREAMS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_STREAMS_H_

#include <v8-function-callback.h>
#include <v8-value.h>

namespace blink {

// The natives a world's stream classes stand on (see page_data.js): the
// bundled streams library, run anew in each world, and zlib for the
// compression streams. Usable on any thread with a V8 context.
class PageStreams {
 public:
  // streams(): the bundle's maker, a function of the host's values that
  // answers the world's stream interfaces.
  static void Streams(const v8::FunctionCallbackInfo<v8::Value>& info);
  // zlib(format, inflate): a codec handle for "gzip", "deflate" or
  // "deflate-raw", or null for another format.
  static void Zlib(const v8::FunctionCallbackInfo<v8::Value>& info);
  // zlibPush(handle, bytes): hands the codec more input (copied).
  static void ZlibPush(const v8::FunctionCallbackInfo<v8::Value>& info);
  // zlibPull(handle, most, finish): up to `most` bytes of output as a
  // Uint8Array, or null when the codec needs more input (or, with
  // `finish`, has ended). Throws a TypeError for corrupt or truncated
  // input, or input after the end.
  static void ZlibPull(const v8::FunctionCallbackInfo<v8::Value>& info);
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_STREAMS_H_
