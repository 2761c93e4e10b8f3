#ifndef PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <map>
#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"

namespace network {
class SimpleURLLoader;
}

namespace blink {

class WebLocalFrame;

// The page's `fetch` of one frame, with its `Headers` and `Response`
// classes: each load goes through the frame's subresource factories. A
// scheme a page may not fetch, a failed load or a document that went
// rejects with a TypeError; an HTTP error status resolves like any other.
// Bodies are read whole. Owned by its frame; main thread.
class PageFetch {
 public:
  explicit PageFetch(WebLocalFrame* frame);
  PageFetch(const PageFetch&) = delete;
  PageFetch& operator=(const PageFetch&) = delete;
  ~PageFetch();

  // The context's loader `load(url, method, headers, body, done, mode,
  // credentials)` that the world's fetch runs on (see PageData): `headers`
  // a list of [name, value] pairs, `body` a Uint8Array or null, `mode` and
  // `credentials` the Request's ("cors" and "same-origin" when absent);
  // `done(error, status, statusText, headers, text, bytes, url, type)`
  // gets the answer, `type` "basic", "cors" (only the headers the server
  // exposes) or "opaque" (another origin's no-cors answer: nothing shows).
  v8::Local<v8::Function> LoadFunction(v8::Local<v8::Context> context);
  // Drops every load; their promises stay pending, as a gone document's do.
  void Reset();

 private:
  struct Load;

  static void Start(const v8::FunctionCallbackInfo<v8::Value>& info);
  void OnLoaded(int id, std::unique_ptr<std::string> body);

  WebLocalFrame* const frame_;  // Owns this.
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Load>> loads_;
  base::WeakPtrFactory<PageFetch> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FETCH_H_
