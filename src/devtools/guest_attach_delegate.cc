/*
 * Moves a guest page into a frame of an embedding page and keeps its zoom in step with the
 * embedder's. AttachToFrame checks its arguments, takes ownership of the guest from whoever has
 * it, attaches it and then observes the embedder's zoom controller, whose notices OnZoomChanged
 * copies to the guest. Both contents are held weakly, while the observed controller is a raw
 * pointer that has to be dropped before it dies.
 */
#include "src/devtools/guest_attach_delegate.h"

#include <utility>

#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace vireo {

// Goes out one level only, not to the outermost contents. Null gives null.
content::WebContents* FindEmbedderWebContents(content::WebContents* contents) {
  content::WebContents* outer =
      contents ? contents->GetOuterWebContents() : nullptr;
  return outer ? outer : contents;
}

GuestAttachDelegate::GuestAttachDelegate(content::WebContents* embedder,
                                         content::WebContents* guest,
                                         ReleaseGuest release_guest,
                                         base::RepeatingClosure attached)
    : guest_(guest ? guest->GetWeakPtr() : nullptr),
      release_guest_(std::move(release_guest)),
      attached_(std::move(attached)) {
  if (embedder) {
    embedder_ = embedder->GetWeakPtr();
  }
}

// Leaves the controller's observer list, which would otherwise keep a pointer to this object.
GuestAttachDelegate::~GuestAttachDelegate() {
  StopObservingEmbedder();
}

bool GuestAttachDelegate::AttachToFrame(
    content::WebContents* embedder,
    const base::UnguessableToken& frame_token) {
  content::WebContents* guest = guest_.get();
  content::RenderFrameHost* main_frame =
      embedder ? embedder->GetPrimaryMainFrame() : nullptr;
  // All the checks on the arguments come before ownership moves, so a refusal up to here leaves
  // the guest where it was.
  if (!guest || !main_frame || embedder == guest) {
    return false;
  }
  // Only a frame of the embedder's own page takes the guest.
  content::RenderFrameHost* frame = content::RenderFrameHost::FromFrameToken(
      main_frame->GetGlobalId().first, frame_token);
  // The token is looked up by process, and a process can host frames of several contents, so the
  // frame's contents are compared too.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != embedder) {
    return false;
  }
  std::unique_ptr<content::WebContents> owned;
  // A guest that is already attached is taken from its outer contents, which allows moving it;
  // otherwise the present owner gives it up.
  if (content::WebContents* outer = guest->GetOuterWebContents()) {
    owned = outer->DetachInnerWebContents(guest);
  } else if (release_guest_) {
    owned = release_guest_.Run();
  }
  if (!owned) {
    return false;
  }
  embedder_ = embedder->GetWeakPtr();
  embedder->AttachInnerWebContents(std::move(owned), frame, false);
  // Has to come before the new link is made: it clears the guest's embedder controller, and it
  // keeps this object from being registered twice when the same embedder is used again.
  StopObservingEmbedder();
  if (ZoomController* embedder_zoom =
          ZoomController::CreateForWebContents(embedder)) {
    embedder_zoom->AddObserver(this);
    embedder_zoom_ = embedder_zoom;
    if (ZoomController* guest_zoom = ZoomController::FromWebContents(guest)) {
      guest_zoom->SetEmbedderZoomController(embedder_zoom);
    }
  }
  if (attached_) {
    attached_.Run();
  }
  return true;
}

std::unique_ptr<content::WebContents> GuestAttachDelegate::CreateNewGuestWindow(
    const content::WebContents::CreateParams& params) {
  // Copied because the caller's parameters are const; the context is null once the embedder is
  // gone.
  content::WebContents::CreateParams create_params = params;
  create_params.context = embedder_.get();
  std::unique_ptr<content::WebContents> contents =
      content::WebContents::Create(create_params);
  // With the opener suppressed the contents go back without a view; otherwise a view is made here,
  // and shown unless the window starts hidden.
  if (!contents || create_params.opener_suppressed) {
    return contents;
  }
  contents->CreateRenderWidgetHostView();
  if (!create_params.initially_hidden) {
    contents->ShowRenderWidgetHostView();
  }
  return contents;
}

// The factory is the last member, so these pointers turn null before the other members are
// destroyed.
base::WeakPtr<content::GuestDelegate> GuestAttachDelegate::GetWeakPtr() {
  return weak_factory_.GetWeakPtr();
}

void GuestAttachDelegate::OnZoomChanged(const ZoomChangedEventData& data) {
  if (!embedder_ || data.web_contents != embedder_.get()) {
    return;
  }
  ZoomController* guest_zoom = ZoomController::FromWebContents(guest_.get());
  if (!guest_zoom) {
    return;
  }
  // An equal level needs no work, but a temporary one still goes through, since the call below
  // sets the kind of level as well as its value.
  if (!data.temporary &&
      blink::ZoomValuesEqual(guest_zoom->GetZoomLevel(), data.new_zoom_level)) {
    return;
  }
  // An isolated embedder's levels are its own, whichever notice tells
  // them: through the guest they must not reach the host's level.
  if (data.temporary || data.zoom_mode == ZoomController::kIsolated) {
    guest_zoom->SetTemporaryZoomLevel(data.new_zoom_level);
  } else {
    guest_zoom->SetZoomLevel(data.new_zoom_level);
  }
  // Level 0 is factor 1 and level 1 is factor 1.2, each further level multiplying by 1.2.
  guest_zoom->SetDefaultZoomFactor(
      blink::ZoomLevelToZoomFactor(data.new_zoom_level));
}

void GuestAttachDelegate::OnZoomControllerDestroyed(
    ZoomController* controller) {
  // Forgets the controller while its notice is running, so neither the destructor nor a later
  // attachment uses a dead pointer.
  if (controller == embedder_zoom_) {
    StopObservingEmbedder();
  }
}

// Can be called repeatedly, as embedder_zoom_ doubles as the mark of being registered. embedder_
// is left alone.
void GuestAttachDelegate::StopObservingEmbedder() {
  if (!embedder_zoom_) {
    return;
  }
  embedder_zoom_->RemoveObserver(this);
  embedder_zoom_ = nullptr;
  if (ZoomController* guest_zoom =
          ZoomController::FromWebContents(guest_.get())) {
    guest_zoom->SetEmbedderZoomController(nullptr);
  }
}

}  // namespace vireo
