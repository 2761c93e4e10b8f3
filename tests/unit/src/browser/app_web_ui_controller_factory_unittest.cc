/*
 * Checks which URLs the factory claims as built-in pages. Scheme and host have to match together,
 * while the path makes no difference.
 */
#include "src/browser/app_web_ui_controller_factory.h"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(AppWebUiControllerFactoryTest, BuiltInPagesAreKnownByTheirOwnSchemes) {
  AppWebUiControllerFactory* factory = AppWebUiControllerFactory::GetInstance();
  struct Case {
    const char* url;
    bool web_ui;
  } const cases[] = {
      {"devtools://devtools/bundled/inspector.html", true},
      {"vireoui://accessibility", true},
      {"vireoui://accessibility/current-data.json", true},
      // A web host of the same name is the web's.
      {"https://DevTools:8080/x", false},
      {"http://accessibility/", false},
      {"vireoui://devtools/", false},
      {"vireoui://accessibility.example", false},
      {"vireoui://gpu", false},
      {"https://example.com/devtools", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    GURL url(c.url);
    EXPECT_EQ(factory->UseWebUIForURL(nullptr, url), c.web_ui);
    // The type of a built-in page is the factory's own address, so both pages share one type;
    // other URLs get kNoWebUI. The browser context is null throughout, so the answer depends on
    // the URL alone.
    EXPECT_EQ(factory->GetWebUIType(nullptr, url),
              c.web_ui ? static_cast<const void*>(factory)
                       : content::WebUIControllerFactory::kNoWebUI);
  }
}

}  // namespace
}  // namespace vireo
