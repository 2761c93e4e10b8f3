#ifndef SRC_DEVTOOLS_GUEST_ATTACH_DELEGATE_H_
#define SRC_DEVTOOLS_GUEST_ATTACH_DELEGATE_H_

#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/unguessable_token.h"
#include "platform/content/public/browser/guest_delegate.h"
#include "src/devtools/zoom_controller.h"

namespace content {
class WebContents;
}

namespace vireo {

// The contents that owns or embeds `contents` (the outer contents it is
// attached inside), else `contents` itself.
content::WebContents* FindEmbedderWebContents(content::WebContents* contents);

// The link of one guest contents to its embedder: attaches the guest into
// a frame of the embedder, makes it follow the embedder's zoom and makes
// the contents of windows the guest's page opens. Owned by the guest's
// web-contents object; UI thread.
class GuestAttachDelegate : public content::GuestDelegate,
                            public ZoomController::Observer {
 public:
  // Hands over the guest's contents from its present owner.
  using ReleaseGuest =
      base::RepeatingCallback<std::unique_ptr<content::WebContents>()>;

  // `guest` must outlive the delegate or outlive its use; `attached` runs
  // after each attachment.
  GuestAttachDelegate(content::WebContents* embedder,
                      content::WebContents* guest,
                      ReleaseGuest release_guest,
                      base::RepeatingClosure attached);
  GuestAttachDelegate(const GuestAttachDelegate&) = delete;
  GuestAttachDelegate& operator=(const GuestAttachDelegate&) = delete;
  ~GuestAttachDelegate() override;

  // Shows the guest in the frame of `embedder` with `frame_token` (in the
  // process of the embedder's main frame). A token that finds no frame, or
  // a frame of another contents, attaches nothing; false then.
  bool AttachToFrame(content::WebContents* embedder,
                     const base::UnguessableToken& frame_token);
  content::WebContents* embedder() const { return embedder_.get(); }

  // content::GuestDelegate:
  std::unique_ptr<content::WebContents> CreateNewGuestWindow(
      const content::WebContents::CreateParams& params) override;
  base::WeakPtr<content::GuestDelegate> GetWeakPtr() override;

  // ZoomController::Observer:
  void OnZoomChanged(const ZoomChangedEventData& data) override;
  void OnZoomControllerDestroyed(ZoomController* controller) override;

 private:
  void StopObservingEmbedder();

  base::WeakPtr<content::WebContents> embedder_;
  ZoomController* embedder_zoom_ = nullptr;
  base::WeakPtr<content::WebContents> guest_;
  ReleaseGuest release_guest_;
  base::RepeatingClosure attached_;
  base::WeakPtrFactory<GuestAttachDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_GUEST_ATTACH_DELEGATE_H_
