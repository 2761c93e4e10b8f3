/*
 * Answers the messages one renderer frame sends: its first layout, a zoom level, a permission
 * question and spelling checks. Each handler looks the frame up from the stored process and
 * routing ids, then goes on to the contents' wrapper or to services of the frame's browser
 * context. If the frame is gone, layout and zoom do nothing, the permission is denied, a word
 * counts as correct and a word list comes back empty. The handlers that take a callback run it
 * once on each path, so the renderer gets its reply.
 */
#include "src/contents/web_contents_helper_host.h"

#include <cmath>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/origin.h"
#include "platform/spellcheck/browser/spellcheck_service.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/app_spellcheck_service.h"
#include "src/browser/browser_context_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/zoom_controller.h"

namespace vireo {

namespace {

// The permission the frame's question is checked as.
constexpr blink::PermissionType kBrowserQuestionType =
    static_cast<blink::PermissionType>(44);

// Spelling requests served, for tests.
int g_spelling_requests = 0;

}  // namespace

#if defined(VIREO_TESTING)
// static
int WebContentsHelperHost::SpellingRequestsForTesting() {
  // The count covers the whole process and is not reset, so a test should compare two readings.
  return g_spelling_requests;
}
#endif

// static
void WebContentsHelperHost::Bind(content::RenderFrameHost* frame,
                                 mojo::PendingAssociatedEndpoint endpoint) {
  // The pointer is not kept: the object owns itself, and the disconnect handler set in its
  // constructor deletes it.
  new WebContentsHelperHost(frame, std::move(endpoint));
}

// Both ids are read now, while the frame is alive. They are needed as a pair because a routing id
// is unique only within its process.
WebContentsHelperHost::WebContentsHelperHost(
    content::RenderFrameHost* frame,
    mojo::PendingAssociatedEndpoint endpoint)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::WebContentsHelperIpc>(
      std::move(endpoint)));
  // The receiver has to be bound before it can take a disconnect handler. The weak pointer makes
  // the handler do nothing if the object is already gone, and nothing touches the object after the
  // delete.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<WebContentsHelperHost> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

WebContentsHelperHost::~WebContentsHelperHost() = default;

void WebContentsHelperHost::NotifyFirstLayout() {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  // The host does not check which frame this is; it passes the frame on and leaves that to the
  // wrapper.
  if (WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents)) {
    wrapper->EmitIfMainFrame(frame);
  }
}

void WebContentsHelperHost::ApplyTransientZoom(double level) {
  // A renderer's word is checked: only a finite level is taken.
  if (!std::isfinite(level)) {
    return;
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  // Contents with a wrapper are zoomed through it. Others go straight to their zoom controller,
  // which is made first so that there is one to set the level on.
  if (WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents)) {
    wrapper->ForwardZoom(level);
  } else if (contents) {
    ZoomController::CreateForWebContents(contents)->SetZoomLevel(level);
  }
}

void WebContentsHelperHost::SyncQuery(mojom::HelperPermissionKind /*kind*/,
                                      const mojom::FrameToken& /*token*/,
                                      SyncQueryCallback callback) {
  // The frame is known by its ids; a token from the renderer is not
  // trusted to name another one. The session's check hook decides.
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  auto* context = frame ? static_cast<AppBrowserContext*>(
                              frame->GetProcess()->GetBrowserContext())
                        : nullptr;
  AppPermissionManager* permissions =
      context ? context->GetPermissionManager() : nullptr;
  // Starts as denied, so a lost frame or a context without a permission manager also answers
  // denied.
  bool granted = false;
  if (permissions) {
    // Climbs to the top of the frame tree: for a frame C inside B inside A it ends at A. A main
    // frame has no parent and stays itself, so both origins below are then the same.
    content::RenderFrameHost* main_frame = frame;
    while (main_frame->GetParent()) {
      main_frame = main_frame->GetParent();
    }
    base::Value::Dict details;
    details.Set(
        browser_context_names::kEmbeddingOriginKey,
        GURL(url::Origin::Create(main_frame->GetLastCommittedURL()).Serialize())
            .spec());
    // Both URLs are reduced to their origins, so the check sees neither path nor query. The asking
    // frame's origin is the subject, and the top frame's goes along in the details.
    granted = permissions->QueryPermission(
        kBrowserQuestionType, frame,
        GURL(url::Origin::Create(frame->GetLastCommittedURL()).Serialize()),
        std::move(details));
  }
  std::move(callback).Run(granted ? mojom::HelperPermissionStatus::kGranted
                                  : mojom::HelperPermissionStatus::kDenied);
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
  // Counted before the service is tested, so a request that no checker could serve counts too.
  ++g_spelling_requests;
  std::vector<std::string> suggestions;
  // A word no checker can judge counts as correct.
  const bool correct =
      !service ||
      service->CheckWord(word, want_suggestions ? &suggestions : nullptr);
  std::move(callback).Run(correct, std::move(suggestions));
}

void WebContentsHelperHost::CheckWords(const std::vector<std::string>& words,
                                       CheckWordsCallback callback) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  spellcheck::SpellcheckService* service =
      frame ? SpellcheckServiceForContext(static_cast<AppBrowserContext*>(
                  frame->GetProcess()->GetBrowserContext()))
            : nullptr;
  // One call counts as one request, whatever the length of the list: three words add 1, not 3.
  ++g_spelling_requests;
  std::move(callback).Run(service ? service->CheckWords(words)
                                  : std::vector<std::string>());
}

}  // namespace vireo
