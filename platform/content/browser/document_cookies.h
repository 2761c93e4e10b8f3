#ifndef PLATFORM_CONTENT_BROWSER_DOCUMENT_COOKIES_H_
#define PLATFORM_CONTENT_BROWSER_DOCUMENT_COOKIES_H_

#include <string>

namespace content {

class RenderFrameHost;

// `document.cookie` of the document `frame` shows, over its session's
// cookie store, as a load of that document would see the store: its URL
// and top frame decided here, never by the renderer; no httpOnly cookie
// read or written. A document of an opaque origin, or of a scheme without
// cookies (file:, data:, the app's own schemes), reads "" and stores
// nothing. On the UI thread.
std::string GetDocumentCookie(RenderFrameHost* frame);
void SetDocumentCookie(RenderFrameHost* frame, const std::string& line);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOCUMENT_COOKIES_H_
