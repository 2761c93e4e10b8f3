#ifndef SRC_NET_WEB_REQUEST_WRAPPER_H_
#define SRC_NET_WEB_REQUEST_WRAPPER_H_

#include <memory>

namespace content {
class BrowserContext;
}  // namespace content

namespace vireo {

class WebRequestStageHandler;

// The web-request object of a session: where the stages of its requests
// are reported. Sessions have no script-facing web-request object yet.
// UI thread.
class WebRequestWrapper {
 public:
  // The stage interface of `browser_context`'s web-request object, or
  // null when it has none (always, outside test builds). The result is
  // not owned and lives while the context does.
  static WebRequestStageHandler* ForBrowserContext(
      content::BrowserContext* browser_context);

#if defined(VIREO_TESTING)
  // Makes `handler` the context's stage interface until the context goes
  // or another (null: none) replaces it.
  static void AttachForTesting(content::BrowserContext* browser_context,
                               std::unique_ptr<WebRequestStageHandler> handler);
#endif
};

}  // namespace vireo

#endif  // SRC_NET_WEB_REQUEST_WRAPPER_H_
