#ifndef PLATFORM_BLINK_RENDERER_PAGE_COOKIES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_COOKIES_H_

#include <v8-function-callback.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

namespace blink {

class PageDocument;
class WebLocalFrame;

// Gives the frame's current document its `document.cookie`: the realm's
// accessor (the same in every world) calls here, and here the frame asks
// its browser, which decides what the document may read and store. The
// calls of a document the frame no longer shows do nothing. Lives with its
// frame, on its thread.
class PageCookies {
 public:
  explicit PageCookies(WebLocalFrame* frame);
  PageCookies(const PageCookies&) = delete;
  PageCookies& operator=(const PageCookies&) = delete;
  ~PageCookies();

  // Hands `document` (the frame's new one) its calls.
  void Install(PageDocument* document);
  // The document goes: its calls answer "".
  void Reset();

 private:
  static PageCookies* From(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Get(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Set(const v8::FunctionCallbackInfo<v8::Value>& info);

  WebLocalFrame* const frame_;
  // Holds this object for the calls of the current document.
  v8::Global<v8::Object> cell_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_COOKIES_H_
