#ifndef SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_
#define SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_

#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/content/public/browser/web_ui_controller_factory.h"

namespace vireo {

// Serves the runtime's two built-in pages: the developer-tools front end
// (host "devtools" of its scheme) and the accessibility page (host
// "accessibility" of the runtime's page scheme). No web scheme's host
// becomes a built-in page. Process-wide, made on first use, never
// destroyed; UI thread.
class AppWebUiControllerFactory : public content::WebUIControllerFactory {
 public:
  static AppWebUiControllerFactory* GetInstance();

  // Makes a page's controller; the main parts hand them over, as this
  // layer knows no page.
  using ControllerMaker =
      base::RepeatingCallback<std::unique_ptr<content::WebUIController>(
          content::WebUI*)>;
  void SetAccessibilityUiMaker(ControllerMaker maker) {
    accessibility_maker_ = std::move(maker);
  }
  void SetDevToolsUiMaker(ControllerMaker maker) {
    devtools_maker_ = std::move(maker);
  }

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

  ControllerMaker accessibility_maker_;
  ControllerMaker devtools_maker_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_WEB_UI_CONTROLLER_FACTORY_H_
