// How the contents of the stand-in loads and keeps built-in pages.

#include <memory>
#include <utility>

#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/browser/web_ui_impl.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/url/origin.h"

namespace content {

void RenderFrameHostImpl::SetWebUI(std::unique_ptr<WebUIImpl> web_ui) {
  web_ui_ = std::move(web_ui);
  if (web_ui_) {
    web_ui_->set_frame_host(this);
  }
}

void WebContentsImpl::StartWebUILoad(NavigationRequest* request) {
  const GURL& url = request->GetURL();
  const std::optional<url::Origin>& initiator =
      request->params().initiator_origin;
  const url::Origin page = url::Origin::Create(url);
  // Never a page's way in: not in a frame of a page, not at the end of a
  // redirect, not from another origin's document.
  const bool allowed =
      request->node_->IsMainFrame() && url == request->params().url &&
      (!initiator || (!initiator->opaque() && !page.opaque() &&
                      initiator->Serialize() == page.Serialize()));
  std::unique_ptr<WebUIImpl> web_ui = allowed && browser_context_
                                          ? WebUIImpl::CreateForURL(this, url)
                                          : nullptr;
  if (!web_ui) {
    base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
    request->net_error_code_ =
        allowed ? net::ERR_INVALID_URL : net::ERR_ACCESS_DENIED;
    FinishNavigation(request);
    if (self) {
      StopLoadingIfIdle();
    }
    return;
  }
  request->web_ui_ = std::move(web_ui);
  request->factory_.reset();
  request->factory_.Bind(CreateWebUIURLLoaderFactory(browser_context_, url));
  request->StartLoad(request->factory_.get());
}

}  // namespace content
