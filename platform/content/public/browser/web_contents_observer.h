#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_OBSERVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/common/favicon_url.h"
#include "platform/content/public/common/termination_status.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/base/cursor/cursor.h"

namespace content {

struct LoadCommittedDetails;
class NavigationEntry;
class NavigationHandle;
class RenderFrameHost;
class WebContents;

// Told what happens in one contents, on the UI thread, in the engine's
// order for a main-frame load: start loading; start, redirects and ready
// to commit of the navigation; the committed entry; the finished
// navigation; the title; DOM content loaded; the icons; finish (or fail)
// load; stop loading. Do-nothing defaults.
class WebContentsObserver {
 public:
  WebContentsObserver(const WebContentsObserver&) = delete;
  WebContentsObserver& operator=(const WebContentsObserver&) = delete;

  // A host of one of the page's frames was made (in any lifecycle state),
  // or is about to go.
  virtual void RenderFrameCreated(RenderFrameHost* /*frame*/) {}
  virtual void RenderFrameDeleted(RenderFrameHost* /*frame*/) {}
  // `new_frame` took over its frame from `old_frame` (null for none).
  virtual void RenderFrameHostChanged(RenderFrameHost* /*old_frame*/,
                                      RenderFrameHost* /*new_frame*/) {}
  // The frame with `frame_tree_node_id` left the page.
  virtual void FrameDeleted(int /*frame_tree_node_id*/) {}
  // The page's theme colour changed (`WebContents::GetThemeColor`).
  virtual void DidChangeThemeColor() {}
  // The page's background colour changed (`WebContents::GetBackgroundColor`).
  virtual void OnBackgroundColorChanged() {}
  // The page's widget asked for another cursor (the pointer moved onto a
  // box with another `cursor` style).
  virtual void DidChangeCursor(const ui::Cursor& /*cursor*/) {}
  // An input event went on to the page's widget (after the delegate's own
  // handling let it through).
  virtual void DidForwardInputEvent(const blink::WebInputEvent& /*event*/) {}

  virtual void DidStartLoading() {}
  virtual void DidStopLoading() {}
  virtual void DidStartNavigation(NavigationHandle* /*navigation*/) {}
  virtual void DidRedirectNavigation(NavigationHandle* /*navigation*/) {}
  virtual void ReadyToCommitNavigation(NavigationHandle* /*navigation*/) {}
  virtual void DidFinishNavigation(NavigationHandle* /*navigation*/) {}
  virtual void NavigationEntryCommitted(
      const LoadCommittedDetails& /*details*/) {}
  // `entry` is null when the title is the contents' own.
  virtual void TitleWasSet(NavigationEntry* /*entry*/) {}
  virtual void DOMContentLoaded(RenderFrameHost* /*frame*/) {}
  virtual void DidUpdateFaviconUrl(
      RenderFrameHost* /*frame*/,
      const std::vector<FaviconURL>& /*candidates*/) {}
  virtual void DidFinishLoad(RenderFrameHost* /*frame*/, const GURL& /*url*/) {}
  virtual void DidFailLoad(RenderFrameHost* /*frame*/,
                           const GURL& /*url*/,
                           int /*error_code*/) {}
  // The process of the page's main frame ended unexpectedly.
  virtual void PrimaryMainFrameRenderProcessGone(TerminationStatus /*status*/) {
  }
  // The page's before-unload handler refused to let it close.
  virtual void BeforeUnloadDialogCancelled() {}
  // Frames: a page's view in the process `render_process_id` went, the
  // current one or another.
  virtual void RenderViewDeleted(int /*render_process_id*/,
                                 bool /*is_current*/) {}
  // Page state: a console message (levels 0 to 3), media playing or paused,
  // focus.
  virtual void OnDidAddMessageToConsole(RenderFrameHost* /*frame*/,
                                        int32_t /*level*/,
                                        const std::u16string& /*message*/,
                                        int32_t /*line*/,
                                        const std::u16string& /*source*/) {}
  virtual void MediaStartedPlaying() {}
  virtual void MediaStoppedPlaying() {}
  virtual void OnWebContentsFocused() {}
  virtual void OnWebContentsLostFocus() {}
  virtual void OnVisibilityChanged(bool /*visible*/) {}
  // The contents is going; `web_contents()` is null afterwards.
  virtual void WebContentsDestroyed() {}

  // Stops observing the current contents and observes `web_contents`
  // (may be null).
  void Observe(WebContents* web_contents);
  WebContents* web_contents() const { return web_contents_; }

 protected:
  WebContentsObserver() = default;
  explicit WebContentsObserver(WebContents* web_contents);
  virtual ~WebContentsObserver();

 private:
  friend class WebContents;

  WebContents* web_contents_ = nullptr;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_OBSERVER_H_
