/*
 * Holds the out-of-line members; the preferences are handed out by pointer, so a test's writes
 * persist.
 */
#include "platform/content/public/test/test_web_contents.h"

namespace content {

TestWebContents::TestWebContents(BrowserContext* browser_context)
    : browser_context_(browser_context) {}
TestWebContents::~TestWebContents() = default;

RendererPreferences* TestWebContents::GetMutableRendererPrefs() {
  return &renderer_prefs_;
}

}  // namespace content
