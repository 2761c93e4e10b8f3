#include "src/contents/web_contents_helper_host.h"

#include <cmath>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/spellcheck/browser/spellcheck_service.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_spellcheck_service.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/zoom_controller.h"

namespace vireo {

// static
void WebContentsHelperHost::Bind(content::RenderFrameHost* frame,
                                 mojo::PendingAssociatedEndpoint endpoint) {
  new WebContentsHelperHost(frame, std::move(endpoint));
}

WebContentsHelperHost::WebContentsHelperHost(
    content::RenderFrameHost* frame,
    mojo::PendingAssociatedEndpoint endpoint)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::WebContentsHelperIpc>(
      std::move(endpoint)));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<WebContentsHelperHost> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

WebContentsHelperHost::~WebContentsHelperHost() = default;

void WebContentsHelperHost::ApplyTransientZoom(double level) {
  // A renderer's word is checked: only a finite level is taken.
  if (!std::isfinite(level)) {
    return;
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  if (WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents)) {
    wrapper->ForwardZoom(level);
  } else if (contents) {
    ZoomController::CreateForWebContents(contents)->SetZoomLevel(level);
  }
}

void WebContentsHelperHost::SyncQuery(mojom::HelperPermissionKind /*kind*/,
                                      const mojom::FrameToken& /*token*/,
                                      SyncQueryCallback callback) {
  // No permission is granted through the helper yet.
  std::move(callback).Run(mojom::HelperPermissionStatus::kDenied);
}

void WebContentsHelperHost::CheckSpelling(const std::string& word,
                                          bool want_suggestions,
                                          CheckSpellingCallback callback) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  spellcheck::SpellcheckService* service =
      frame ? SpellcheckServiceForContext(static_cast<AppBrowserContext*>(
                  frame->GetProcess()->GetBrowserContext()))
            : nullptr;
  std::vector<std::string> suggestions;
  // A word no checker can judge counts as correct.
  const bool correct =
      !service ||
      service->CheckWord(word, want_suggestions ? &suggestions : nullptr);
  std::move(callback).Run(correct, std::move(suggestions));
}

}  // namespace vireo
