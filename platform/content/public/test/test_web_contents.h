#ifndef PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_
#define PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_

#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"

namespace content {

// A web contents without frames or a renderer, for tests.
class TestWebContents : public WebContents {
 public:
  TestWebContents();
  ~TestWebContents() override;

  // content::WebContents:
  RendererPreferences* GetMutableRendererPrefs() override;

 private:
  RendererPreferences renderer_prefs_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_
