// The contents shown inside other contents' frames: attaching a guest to
// its embedder, and the views of a guest's new windows.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/platform_journal.h"
#include "platform/content/browser/page_input_routing.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {

// Takes ownership of `inner`. The child gets only a weak link back to this contents and knows its
// outer frame by global ids, with {-1, -1} for no frame, so neither link keeps the outer side
// alive.
void WebContents::AttachInnerWebContents(std::unique_ptr<WebContents> inner,
                                         RenderFrameHost* outer_frame,
                                         bool is_full_page) {
  if (!inner || inner.get() == this) {
    return;
  }
  inner->outer_contents_ = weak_factory_.GetWeakPtr();
  inner->outer_frame_id_ =
      outer_frame ? outer_frame->GetGlobalId() : std::pair<int, int>(-1, -1);
  base::PlatformJournal::Record(std::string("content.AttachInnerWebContents(") +
                                (is_full_page ? "full page" : "frame") + ")");
  inner_contents_.push_back(std::move(inner));
  // The inner contents shows where the frame's iframe does.
  if (auto* parent = outer_frame ? dynamic_cast<RenderFrameHostImpl*>(
                                       outer_frame->GetParent())
                                 : nullptr) {
    WatchChildFrameBoxes(parent);
  }
}

std::unique_ptr<WebContents> WebContents::DetachInnerWebContents(
    WebContents* inner) {
  auto it = std::find_if(inner_contents_.begin(), inner_contents_.end(),
                         [inner](const std::unique_ptr<WebContents>& c) {
                           return c.get() == inner;
                         });
  if (it == inner_contents_.end()) {
    return nullptr;
  }
  // Moved out before the slot is erased, or the erase would destroy it. Both links back are
  // cleared, so GetOuterWebContentsFrame answers null for the detached contents. Null is returned
  // for a contents not held here.
  std::unique_ptr<WebContents> detached = std::move(*it);
  inner_contents_.erase(it);
  detached->outer_contents_ = nullptr;
  detached->outer_frame_id_ = {-1, -1};
  return detached;
}

RenderFrameHost* WebContents::GetOuterWebContentsFrame() const {
  if (!outer_contents_) {
    return nullptr;
  }
  // Looked up by ids at each call, so the outer frame may be replaced or removed without leaving a
  // stale pointer here.
  return RenderFrameHost::FromID(outer_frame_id_.first, outer_frame_id_.second);
}

std::vector<WebContents*> WebContents::GetInnerWebContents() const {
  std::vector<WebContents*> inner;
  for (const std::unique_ptr<WebContents>& contents : inner_contents_) {
    inner.push_back(contents.get());
  }
  return inner;
}

void WebContents::DestroyInnerWebContents() {
  // Each goes while this one is still whole; one may drop another.
  while (!inner_contents_.empty()) {
    // Taken out of the list before it is destroyed. Its destructor may come back here and remove
    // others, so the loop tests the list afresh instead of holding an iterator.
    std::unique_ptr<WebContents> inner = std::move(inner_contents_.back());
    inner_contents_.pop_back();
    inner.reset();
  }
}

// Records the call in the journal and makes no view.
void WebContents::CreateRenderWidgetHostView() {
  base::PlatformJournal::Record("content.CreateRenderWidgetHostView()");
}

void WebContents::ShowRenderWidgetHostView() {
  base::PlatformJournal::Record("content.RenderWidgetHostView.Show()");
}

}  // namespace content
