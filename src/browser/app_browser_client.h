#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_H_

#include "platform/content/public/browser/content_browser_client.h"

namespace vireo {

// The runtime's browser client, one per browser process, owned by the main
// delegate. Lives on the UI thread.
// TODO: the browser main parts and the engine's browser-side hooks.
class AppBrowserClient : public content::ContentBrowserClient {
 public:
  AppBrowserClient();
  ~AppBrowserClient() override;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_H_
