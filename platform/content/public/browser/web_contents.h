#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_

#include "platform/base/supports_user_data.h"

namespace content {

class BrowserContext;
class RenderFrameHost;
struct RendererPreferences;

// One page with its frames and navigation history. Lives on the UI thread.
class WebContents : public base::SupportsUserData {
 public:
  WebContents(const WebContents&) = delete;
  WebContents& operator=(const WebContents&) = delete;
  ~WebContents() override;

  // The renderer settings of this contents, for the embedder to adjust
  // while the page's preferences are computed. Never null.
  virtual RendererPreferences* GetMutableRendererPrefs() = 0;

  // The contents `frame` belongs to; null for none or null.
  static WebContents* FromRenderFrameHost(RenderFrameHost* frame);
  // Makes `frame` one of this contents' frames until it is detached or the
  // contents goes.
  void AttachFrame(RenderFrameHost* frame);
  void DetachFrame(RenderFrameHost* frame);

  // The frame at the top of the page; null while it has none.
  virtual RenderFrameHost* GetPrimaryMainFrame() const { return nullptr; }
  // Null when the contents has none.
  virtual BrowserContext* GetBrowserContext() { return nullptr; }
  // True while the contents is being torn down.
  virtual bool IsBeingDestroyed() const { return false; }

 protected:
  WebContents();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
