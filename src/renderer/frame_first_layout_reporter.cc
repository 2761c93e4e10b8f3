#include "src/renderer/frame_first_layout_reporter.h"

#include "platform/content/public/renderer/render_frame.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/web_contents_helper_ipc.h"

namespace vireo {

FrameFirstLayoutReporter::FrameFirstLayoutReporter(
    content::RenderFrame* render_frame)
    : content::RenderFrameObserver(render_frame) {}

FrameFirstLayoutReporter::~FrameFirstLayoutReporter() = default;

void FrameFirstLayoutReporter::DidFinishDocumentLoad() {
  content::RenderFrame* frame = render_frame();
  // Sub-frames' documents are no news to the page's owner; the browser
  // checks again, since a frame of another renderer is a main frame here.
  if (!frame || !frame->IsMainFrame()) {
    return;
  }
  if (mojo::AssociatedInterfaceChannel* channel =
          frame->GetRemoteAssociatedInterfaces()) {
    mojo::AssociatedRemote<mojom::WebContentsHelperIpc> helper;
    channel->GetFrameAssociatedInterface(frame->GetRoutingID(), &helper);
    if (helper.is_bound()) {
      helper->NotifyFirstLayout();
    }
  }
}

void FrameFirstLayoutReporter::OnDestruct() {
  delete this;
}

}  // namespace vireo
