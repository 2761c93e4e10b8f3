#include "platform/content/public/test/test_web_contents.h"

namespace content {

TestWebContents::TestWebContents() = default;
TestWebContents::~TestWebContents() = default;

RendererPreferences* TestWebContents::GetMutableRendererPrefs() {
  return &renderer_prefs_;
}

}  // namespace content
