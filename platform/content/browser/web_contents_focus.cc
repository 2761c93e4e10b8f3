// Where a page's focus is across the renderers of its frames: the frame
// the browser counts as focused, the frames told whether their window has
// the focus, and the focus handed between renderers as scripts, clicks
// and Tab move it.

#include <string>
#include <vector>

#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/web_contents_delegate.h"

namespace content {
namespace {

void SendFocusInput(RenderFrameHostImpl* host,
                    const char* kind,
                    const std::string& place,
                    bool reverse) {
  if (host && host->IsRenderFrameLive()) {
    host->process()->DispatchPageInput(
        host->GetRoutingID(), 0, 0,
        {kind, place, "", "", reverse ? "reverse" : "", ""});
  }
}

// The place of `node` among its parent's frames, which is its iframe's
// among the parent document's.
size_t PlaceInParent(FrameTreeNode* node) {
  const auto& siblings = node->parent()->children();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == node) {
      return i;
    }
  }
  return siblings.size();
}

bool InOtherRenderer(FrameTreeNode* a, FrameTreeNode* b) {
  RenderFrameHostImpl* x = a->current_frame_host();
  RenderFrameHostImpl* y = b->current_frame_host();
  return x && y && x->process() != y->process();
}

}  // namespace

uint32_t WebContentsImpl::PageFocusFlagsOf(RenderFrameHostImpl* host) const {
  if (!HasPageFocus()) {
    return 0;
  }
  RenderFrameHost* focused = GetFocusedFrame();
  if (!focused) {
    focused = GetPrimaryMainFrame();
  }
  if (focused == host) {
    return mojom::kPageStateFocused | mojom::kPageStateFocusWithin;
  }
  for (RenderFrameHost* at = focused ? focused->GetParent() : nullptr; at;
       at = at->GetParent()) {
    if (at == host) {
      return mojom::kPageStateFocusWithin;
    }
  }
  return 0;
}

void WebContentsImpl::DidChangeFocus() {
  if (!being_destroyed_) {
    SendPageStateToFrames();
  }
}

void WebContentsImpl::FocusFrame(RenderFrameHostImpl* host,
                                 const std::string& entry,
                                 bool tell_frame) {
  FrameTreeNode* node = host ? host->frame_tree_node() : nullptr;
  if (!node) {
    return;
  }
  SetFocusedFrame(host);
  if (tell_frame) {
    if (entry.empty()) {
      SendFocusInput(host, "focusdocument", std::string(), false);
    } else {
      SendFocusInput(host, "focusedge", std::string(), entry == "reverse");
    }
  }
  // Each ancestor in another renderer than its child's puts its focus on
  // the iframe that leads here.
  for (FrameTreeNode* at = node; at->parent(); at = at->parent()) {
    if (InOtherRenderer(at, at->parent())) {
      SendFocusInput(at->parent()->current_frame_host(), "focuschild",
                     std::to_string(PlaceInParent(at)), false);
    }
  }
}

void WebContentsImpl::FocusFrameFromPointer(RenderFrameHostImpl* host) {
  FrameTreeNode* node = host ? host->frame_tree_node() : nullptr;
  if (!node || host == GetFocusedFrame()) {
    return;
  }
  // The ancestors' documents put their focus on the iframes leading there
  // before their windows hear the focus went, as if the press were
  // theirs; the frame's renderer moves its own focus with the press.
  for (FrameTreeNode* at = node; at->parent(); at = at->parent()) {
    if (InOtherRenderer(at, at->parent())) {
      SendFocusInput(at->parent()->current_frame_host(), "focuschild",
                     std::to_string(PlaceInParent(at)), false);
    }
  }
  FocusFrame(host, std::string(), /*tell_frame=*/false);
}

void WebContentsImpl::OnFocusedFrameReported(RenderFrameHost* frame) {
  FocusFrame(ActiveHost(frame), std::string(), /*tell_frame=*/false);
}

void WebContentsImpl::FocusWindowFromPage(RenderFrameHost* frame,
                                          int32_t target) {
  RenderFrameHostImpl* sender = ActiveHost(frame);
  if (!sender || !sender->frame_tree_node()) {
    return;
  }
  FrameTreeNode* sender_node = sender->frame_tree_node();
  WebContentsImpl* contents = nullptr;
  FrameTreeNode* node = nullptr;
  if (target == 0) {
    contents = this;
    node = sender_node;
  } else if (target < 0) {
    const size_t index = static_cast<size_t>(-1 - static_cast<int64_t>(target));
    if (index < sender_node->children().size()) {
      contents = this;
      node = sender_node->children()[index].get();
    }
  } else {
    contents = FromFrameTreeNodeId(target, &node);
  }
  if (!contents || !node || !IsRelatedTo(contents)) {
    return;
  }
  if (node != sender_node) {
    contents->FocusFrame(node->current_frame_host(), std::string(),
                         /*tell_frame=*/true);
  }
  // A page raises a top window only as the user's action asks, as
  // browsers let it: never steals the focus otherwise.
  if (node->IsMainFrame() && sender->HasTransientUserActivation() &&
      contents->GetDelegate()) {
    contents->GetDelegate()->ActivateContents(contents);
  }
}

void WebContentsImpl::FocusChildFrameFromPage(RenderFrameHost* frame,
                                              uint32_t index,
                                              const std::string& mode) {
  RenderFrameHostImpl* sender = ActiveHost(frame);
  FrameTreeNode* sender_node = sender ? sender->frame_tree_node() : nullptr;
  if (!sender_node || index >= sender_node->children().size() ||
      (!mode.empty() && mode != "forward" && mode != "reverse")) {
    return;
  }
  FrameTreeNode* child = sender_node->children()[index].get();
  // A frame of the sender's own renderer is that renderer's to focus.
  if (!InOtherRenderer(child, sender_node)) {
    return;
  }
  FocusFrame(child->current_frame_host(), mode, /*tell_frame=*/true);
}

void WebContentsImpl::OnChildFrameTakeFocus(RenderFrameHost* frame,
                                            bool reverse) {
  RenderFrameHostImpl* host = ActiveHost(frame);
  FrameTreeNode* node = host ? host->frame_tree_node() : nullptr;
  if (!node || !node->parent() || !InOtherRenderer(node, node->parent())) {
    return;
  }
  // On from the frame's iframe in its parent's document.
  RenderFrameHostImpl* parent = node->parent()->current_frame_host();
  SetFocusedFrame(parent);
  SendFocusInput(parent, "focusafter", std::to_string(PlaceInParent(node)),
                 reverse);
}

}  // namespace content
