#ifndef PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_
#define PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_

#include <utility>
#include <vector>

#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"

namespace content {

// A web contents without frames or a renderer, for tests.
class TestWebContents : public WebContents {
 public:
  // `browser_context` may be null; it must outlive the contents.
  explicit TestWebContents(BrowserContext* browser_context = nullptr);
  ~TestWebContents() override;

  // content::WebContents:
  RendererPreferences* GetMutableRendererPrefs() override;
  BrowserContext* GetBrowserContext() override { return browser_context_; }
  bool IsBeingDestroyed() const override { return being_destroyed_; }
  RenderFrameHost* GetPrimaryMainFrame() const override { return main_frame_; }

  // `frame` is not owned and must outlive the contents or be reset first.
  void set_primary_main_frame(RenderFrameHost* frame) { main_frame_ = frame; }

  void set_being_destroyed(bool being_destroyed) {
    being_destroyed_ = being_destroyed;
  }
  std::vector<RenderFrameHost*> GetAllFrameHosts() const override {
    return all_frame_hosts_;
  }
  // What `GetAllFrameHosts` lists; not owned.
  void set_all_frame_hosts(std::vector<RenderFrameHost*> frames) {
    all_frame_hosts_ = std::move(frames);
  }

 private:
  RendererPreferences renderer_prefs_;
  BrowserContext* const browser_context_;
  bool being_destroyed_ = false;
  RenderFrameHost* main_frame_ = nullptr;
  std::vector<RenderFrameHost*> all_frame_hosts_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_TEST_TEST_WEB_CONTENTS_H_
