#ifndef SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_
#define SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_

#include <memory>

#include "platform/content/public/browser/web_ui_controller_factory.h"

namespace vireo {

// Serves the runtime's two built-in pages: the developer-tools front end
// (host "devtools") and the accessibility page (host "accessibility"), for
// any scheme. Process-wide, made on first use, never destroyed; UI thread.
class AppWebUiControllerFactory : public content::WebUIControllerFactory {
 public:
  static AppWebUiControllerFactory* GetInstance();

  AppWebUiControllerFactory(const AppWebUiControllerFactory&) = delete;
  AppWebUiControllerFactory& operator=(const AppWebUiControllerFactory&) =
      delete;

  // content::WebUIControllerFactory:
  std::unique_ptr<content::WebUIController> CreateWebUIControllerForURL(
      content::WebUI* web_ui,
      const GURL& url) override;
  TypeID GetWebUIType(content::BrowserContext* browser_context,
                      const GURL& url) override;
  bool UseWebUIForURL(content::BrowserContext* browser_context,
                      const GURL& url) override;

 private:
  AppWebUiControllerFactory() = default;
  ~AppWebUiControllerFactory() override = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_
