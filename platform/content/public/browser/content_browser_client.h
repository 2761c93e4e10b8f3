#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_

#include <memory>

namespace content {

class BrowserMainParts;

// The embedder's answers to the browser process's questions. Every hook has
// a do-nothing default.
class ContentBrowserClient {
 public:
  ContentBrowserClient();
  virtual ~ContentBrowserClient();

  // The embedder's main parts; null runs the browser process without any.
  virtual std::unique_ptr<BrowserMainParts> CreateBrowserMainParts(
      bool is_integration_test);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_
