#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_CONTROLLER_FACTORY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_CONTROLLER_FACTORY_H_

#include <memory>
#include <vector>

#include "platform/content/public/browser/web_ui.h"
#include "platform/network/url/gurl.h"

namespace content {

class BrowserContext;

// Decides which URLs are built-in pages and makes their controllers. The
// engine asks every registered factory in turn. UI thread.
class WebUIControllerFactory {
 public:
  // Unique per factory; `kNoWebUI` for a URL that is no built-in page.
  using TypeID = const void*;
  static constexpr TypeID kNoWebUI = nullptr;

  // `factory` is not owned and must live until the process ends.
  static void RegisterFactory(WebUIControllerFactory* factory);
  static const std::vector<WebUIControllerFactory*>& GetFactories();

  virtual ~WebUIControllerFactory() = default;

  // Null when the factory makes no controller for `url`.
  virtual std::unique_ptr<WebUIController> CreateWebUIControllerForURL(
      WebUI* web_ui,
      const GURL& url) = 0;
  virtual TypeID GetWebUIType(BrowserContext* browser_context,
                              const GURL& url) = 0;
  virtual bool UseWebUIForURL(BrowserContext* browser_context,
                              const GURL& url) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_CONTROLLER_FACTORY_H_
