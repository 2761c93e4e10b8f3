/*
 * Recognises two built-in pages by URL scheme and host, and builds each one's controller through
 * the maker callback held for it.
 */
#include "src/browser/app_web_ui_controller_factory.h"

#include <string_view>

#include "src/common/url_constants.h"

namespace vireo {
namespace {

constexpr std::string_view kAccessibilityHost = "accessibility";
constexpr std::string_view kDevToolsHost = "devtools";
constexpr char kDevToolsScheme[] = "devtools";
static_assert(kAccessibilityHost.size() == 13);
static_assert(kDevToolsHost.size() == 8);

}  // namespace

// static
AppWebUiControllerFactory* AppWebUiControllerFactory::GetInstance() {
  // Allocated on the first call and never deleted, so no destructor runs at process exit.
  static AppWebUiControllerFactory* instance = new AppWebUiControllerFactory;
  return instance;
}

std::unique_ptr<content::WebUIController>
AppWebUiControllerFactory::CreateWebUIControllerForURL(content::WebUI* web_ui,
                                                       const GURL& url) {
  // An empty maker fails the test, so the URL falls through to the null return.
  if (url.SchemeIs(kRuntimeUiScheme) && url.host() == kAccessibilityHost &&
      accessibility_maker_) {
    return accessibility_maker_.Run(web_ui);
  }
  if (url.SchemeIs(kDevToolsScheme) && url.host() == kDevToolsHost &&
      devtools_maker_) {
    return devtools_maker_.Run(web_ui);
  }
  return nullptr;
}

content::WebUIControllerFactory::TypeID AppWebUiControllerFactory::GetWebUIType(
    content::BrowserContext* /*browser_context*/,
    const GURL& url) {
  if ((url.SchemeIs(kRuntimeUiScheme) && url.host() == kAccessibilityHost) ||
      (url.SchemeIs(kDevToolsScheme) && url.host() == kDevToolsHost)) {
    // The factory's own address is the type ID, so both pages share one type.
    return this;
  }
  return kNoWebUI;
}

bool AppWebUiControllerFactory::UseWebUIForURL(
    content::BrowserContext* browser_context,
    const GURL& url) {
  return GetWebUIType(browser_context, url) != kNoWebUI;
}

}  // namespace vireo
