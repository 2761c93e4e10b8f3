#ifndef PLATFORM_BLINK_RENDERER_PAGE_XML_HTTP_REQUEST_H_
#define PLATFORM_BLINK_RENDERER_PAGE_XML_HTTP_REQUEST_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/first_read_globals.h"
#include "platform/blink/renderer/page_script_class.h"

namespace network::mojom {
struct URLResponseHead;
}

class GURL;

namespace blink {

class WebLocalFrame;

// Answers a request's body natively: an ArrayBuffer copy when `as_bytes`,
// else its text; a RangeError past the longest string the engine makes.
void SetXmlHttpRequestBody(const v8::FunctionCallbackInfo<v8::Value>& info,
                           const std::string& body,
                           bool as_bytes);

// The page's `XMLHttpRequest` of one frame, with its upload object: each
// request goes through the frame's subresource factories, as the page's
// fetch does, so the schemes a page may fetch, protocol handlers and the
// loader's own rules apply alike. Requests are asynchronous only; a
// synchronous `open` throws an InvalidAccessError. Request headers the
// fetch rules forbid are dropped. Owned by its frame; main thread.
class PageXmlHttpRequest {
 public:
  explicit PageXmlHttpRequest(WebLocalFrame* frame);
  PageXmlHttpRequest(const PageXmlHttpRequest&) = delete;
  PageXmlHttpRequest& operator=(const PageXmlHttpRequest&) = delete;
  ~PageXmlHttpRequest();

  // Puts `XMLHttpRequest`, `XMLHttpRequestEventTarget` and
  // `XMLHttpRequestUpload` on the context's global, a window context of
  // the frame, now or when it first reads one.
  void Install(v8::Local<v8::Context> context,
               InstallTime time = InstallTime::kNow);
  // Drops every load; their objects hear nothing more, as a gone
  // document's do.
  void Reset();

  // The same classes in another context (a dedicated worker's) over its
  // own natives `{resolve, start, abort, body}` as this class's, bound
  // with `self`.
  static void InstallClasses(v8::Local<v8::Context> context,
                             void* self,
                             std::span<const NativeMethod> methods);

  // Whether a page may set the request header `name` (the fetch rules'
  // forbidden names and prefixes may not be set; `value` matters for the
  // method-override headers).
  static bool IsAllowedRequestHeader(const std::string& name,
                                     const std::string& value);

 private:
  class Load;

  // resolve(url): the URL against the document's base, or null.
  static void Resolve(const v8::FunctionCallbackInfo<v8::Value>& info);
  // start(url, method, headers, body, events, withCredentials): the
  // load's id. Loads are in cors mode; cookies go to another origin only
  // with `withCredentials`.
  static void Start(const v8::FunctionCallbackInfo<v8::Value>& info);
  // abort(id): ends the load without another event.
  static void Abort(const v8::FunctionCallbackInfo<v8::Value>& info);
  // body(id, asBytes): the body so far, as text or an ArrayBuffer.
  static void Body(const v8::FunctionCallbackInfo<v8::Value>& info);

  static PageXmlHttpRequest* From(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  Load* Find(int id);
  void OnResponseStarted(int id,
                         const GURL& final_url,
                         const network::mojom::URLResponseHead& head);
  void OnUploadProgress(int id, uint64_t position, uint64_t total);
  // Tells the page of a piece; false when the load went meanwhile.
  bool OnData(int id, uint64_t received);
  void OnComplete(int id, bool success);
  // Calls the load's events function with `argv`; false when the load
  // went meanwhile.
  bool Emit(int id, int argc, v8::Local<v8::Value>* argv);

  WebLocalFrame* const frame_;  // Owns this.
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Load>> loads_;
  base::WeakPtrFactory<PageXmlHttpRequest> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_XML_HTTP_REQUEST_H_
