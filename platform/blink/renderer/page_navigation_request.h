#ifndef PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_REQUEST_H_
#define PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_REQUEST_H_

#include <string>

#include "platform/network/url/gurl.h"

namespace blink {

// A navigation of its own frame that a page starts (a link, a location
// change, a form): the browser decides and loads it.
struct PageNavigationRequest {
  // What the document's beforeunload listeners answered before it asked.
  enum class BeforeUnload { kNotAsked, kProceed, kRefused };

  GURL url;
  // "GET" or "POST".
  std::string method = "GET";
  // A form's data, as its enctype encodes it; POST only.
  std::string body;
  // The body's type, with a multipart body's boundary.
  std::string content_type;
  // The navigation replaces the current history entry.
  bool replace = false;
  BeforeUnload before_unload = BeforeUnload::kNotAsked;
  // The referrer policy the page asked for (a link's, say) as a token;
  // empty: the document's.
  std::string referrer_policy;
};

// How a page moved inside its own document.
enum class SameDocumentKind {
  kFragment = 0,
  kPushState = 1,
  kReplaceState = 2,
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_NAVIGATION_REQUEST_H_
