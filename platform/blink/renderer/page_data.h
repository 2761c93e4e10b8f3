#ifndef PLATFORM_BLINK_RENDERER_PAGE_DATA_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DATA_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <optional>
#include <string>

#include "platform/blink/renderer/first_read_globals.h"
#include "platform/network/url/gurl.h"

namespace blink {

class WebLocalFrame;

// Whom a worker's text and data globals act for: its owner frame (for
// object URLs, never touched from the worker's thread), the owner's
// origin, serialized, and the URL references resolve against.
struct PageDataOwner {
  const WebLocalFrame* frame = nullptr;
  std::string origin;
  GURL base_url;
};

// The text and data globals of a page's world: URL and URLSearchParams
// (over the runtime's own URL parser), TextEncoder and TextDecoder, atob
// and btoa, crypto (from the system's random source), Blob, File,
// FileReader, ProgressEvent, FormData, Headers, Request and Response; and,
// given the frame's fetch loader, fetch. Each world runs the script
// anew, so every world has its own classes and prototypes.
class PageData {
 public:
  // Installs the globals in `context`, a window context of `frame`;
  // `load` is the frame's fetch loader (see PageFetch), empty for a world
  // without fetch. Made on first read, they are made too on the first
  // use of the helpers below.
  static void Install(v8::Local<v8::Context> context,
                      WebLocalFrame* frame,
                      v8::Local<v8::Function> load,
                      InstallTime time = InstallTime::kNow);

  // The same in a dedicated worker's `context`, on its thread; `owner`
  // outlives the context.
  static void InstallInWorker(v8::Local<v8::Context> context,
                              const PageDataOwner* owner,
                              v8::Local<v8::Function> load);

  // Forgets the object URLs `frame`'s document made: they live as long as
  // the document that made them.
  static void ReleaseObjectUrls(const WebLocalFrame* frame);

  // The bytes behind `url` when it is an object URL `frame`'s origin made
  // (for an opaque origin, `frame` itself), else nothing.
  static std::optional<std::string> ReadObjectUrl(const WebLocalFrame* frame,
                                                  const GURL& url);

  // The world's own helpers, for other globals carrying request bodies:
  // an object with `extractBody(value)` (a promise of `{bytes, type}`: the
  // Uint8Array a string, URLSearchParams, Blob, FormData, ArrayBuffer or
  // view stands for, and its content type, empty for none), `isBlob`,
  // `makeBlob(bytes, type)` and `readObjectUrl(url)` (`[ArrayBuffer,
  // type]` of a Blob this origin's object URL stands for, or null).
  // Empty when `context` has none. Makes globals still waiting for their
  // first read.
  static v8::Local<v8::Object> Helpers(v8::Local<v8::Context> context);

  // The helpers for globals of the world being installed: while the
  // globals wait for their first read, an object of the same members that
  // makes them on first use of one.
  static v8::Local<v8::Object> HelpersOnFirstUse(
      v8::Local<v8::Context> context);
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DATA_H_
