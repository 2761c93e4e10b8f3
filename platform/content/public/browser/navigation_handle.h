#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_HANDLE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_HANDLE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/common/referrer.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/url/gurl.h"

namespace content {

class NavigationEntry;
class RenderFrameHost;
class WebContents;

// What observers and throttles read of one navigation, from its start to
// its finish. Owned by the navigation; valid until the finish notice
// returns. UI thread.
class NavigationHandle {
 public:
  NavigationHandle(const NavigationHandle&) = delete;
  NavigationHandle& operator=(const NavigationHandle&) = delete;
  virtual ~NavigationHandle() = default;

  int64_t GetNavigationId() const { return navigation_id_; }
  // The current URL: the last redirect's target once there was one.
  const GURL& GetURL() const { return url_; }
  WebContents* GetWebContents() const { return web_contents_; }
  bool IsInMainFrame() const { return is_main_frame_; }
  int GetFrameTreeNodeId() const { return frame_tree_node_id_; }
  // Started by the page rather than by the embedder.
  bool IsRendererInitiated() const { return renderer_initiated_; }
  bool IsSameDocument() const { return same_document_; }
  bool HasCommitted() const { return committed_; }
  bool IsErrorPage() const { return error_page_; }
  int GetNetErrorCode() const { return net_error_code_; }
  // The frame that handles (after commit: that committed) the navigation;
  // null before one is chosen.
  RenderFrameHost* GetRenderFrameHost() const { return frame_host_; }
  // The HTTP status line's code and text; -1 and empty without headers.
  int GetResponseCode() const { return response_code_; }
  const std::string& GetResponseStatusText() const { return status_text_; }
  // What the navigation sends as its referrer.
  const Referrer& GetReferrer() const { return referrer_; }
  // The history entry the navigation made or used; null when none.
  NavigationEntry* GetNavigationEntry() const { return entry_; }
  // The frame whose document started the navigation; none for one the
  // browser started.
  const std::optional<GlobalRenderFrameHostToken>& GetInitiatorFrameToken()
      const {
    return initiator_frame_token_;
  }

 protected:
  NavigationHandle(int64_t navigation_id,
                   WebContents* web_contents,
                   const GURL& url,
                   bool is_main_frame,
                   int frame_tree_node_id,
                   bool renderer_initiated)
      : navigation_id_(navigation_id),
        web_contents_(web_contents),
        url_(url),
        is_main_frame_(is_main_frame),
        frame_tree_node_id_(frame_tree_node_id),
        renderer_initiated_(renderer_initiated) {}

  const int64_t navigation_id_;
  WebContents* const web_contents_;
  GURL url_;
  const bool is_main_frame_;
  const int frame_tree_node_id_;
  const bool renderer_initiated_;
  bool same_document_ = false;
  bool committed_ = false;
  bool error_page_ = false;
  int net_error_code_ = net::OK;
  RenderFrameHost* frame_host_ = nullptr;
  int response_code_ = -1;
  std::string status_text_;
  NavigationEntry* entry_ = nullptr;
  Referrer referrer_;
  std::optional<GlobalRenderFrameHostToken> initiator_frame_token_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_HANDLE_H_
