// The sandbox of a page's frames as the browser keeps it: each document's
// flags decided at its commit, and the checks of what a sandboxed document
// asks of the browser.

#include <optional>
#include <string>

#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/network/net/http/http_response_headers.h"

namespace content {

using blink::WebSandboxFlags;

// Set flags are restrictions and sources are joined with OR, so no source can lift what another
// imposes. A frame without its own sandbox attribute, inside a parent document that has
// kNavigation, still gets kNavigation.
WebSandboxFlags WebContentsImpl::SandboxFlagsForCommit(
    FrameTreeNode* node,
    NavigationRequest* request) {
  WebSandboxFlags flags = WebSandboxFlags::kNone;
  if (node->IsMainFrame()) {
    flags = opened_sandbox_flags();
  } else {
    flags = node->sandbox_attribute_flags_;
    if (RenderFrameHostImpl* parent =
            node->parent() ? node->parent()->current_frame_host() : nullptr) {
      // Takes the flags of the parent's current document, not the parent's attribute, so
      // restrictions pass down level by level.
      flags = flags | parent->GetSandboxFlags();
    }
  }
  std::string policy;
  if (request && !request->error_page_ && request->response_headers_) {
    request->response_headers_->GetNormalizedHeader("Content-Security-Policy",
                                                    &policy);
  }
  return flags | blink::SandboxFlagsOfPolicyHeader(policy);
}

// Only stores the flags; SandboxFlagsForCommit reads them when the child commits a document.
void WebContentsImpl::OnDocumentChildFrameSandbox(
    RenderFrameHost* frame,
    uint32_t index,
    const std::optional<std::string>& sandbox) {
  RenderFrameHostImpl* parent_host = ActiveHost(frame);
  FrameTreeNode* parent =
      parent_host ? parent_host->frame_tree_node() : nullptr;
  // With two children, indexes 0 and 1 pass and 2 is dropped.
  if (!parent || index >= parent->children_.size()) {
    return;
  }
  // An absent attribute clears earlier flags, while a present one is always parsed.
  parent->children_[index]->sandbox_attribute_flags_ =
      sandbox ? blink::ParseWebSandboxPolicy(*sandbox) : WebSandboxFlags::kNone;
}

// NavigateWindowFromPage asks this before its own origin check, so true alone does not permit the
// navigation.
bool WebContentsImpl::SandboxAllowsNavigating(RenderFrameHostImpl* sender,
                                              FrameTreeNode* target,
                                              bool same_contents) {
  if (!sender->IsSandboxed(WebSandboxFlags::kNavigation)) {
    return true;
  }
  FrameTreeNode* sender_node = sender->frame_tree_node();
  if (same_contents && sender_node) {
    // Its own frame and the frames inside it, always.
    for (FrameTreeNode* at = target; at; at = at->parent()) {
      // In a tree A > B > C with B sending, target C climbs to B and matches; target A ends at the
      // root unmatched.
      if (at == sender_node) {
        return true;
      }
    }
    // Its page's top frame with allow-top-navigation, or with
    // allow-top-navigation-by-user-activation while the user acts in it.
    if (target->IsMainFrame()) {
      // User activation helps only if kTopNavigationByUserActivation is clear; with both flags
      // set, even a click is refused.
      if (!sender->IsSandboxed(WebSandboxFlags::kTopNavigation) ||
          (!sender->IsSandboxed(
               WebSandboxFlags::kTopNavigationByUserActivation) &&
           sender->HasTransientUserActivation())) {
        return true;
      }
      sender->AddMessageToConsole(
          3, "Unsafe attempt to initiate navigation for frame with URL '" +
                 target->current_frame_host()->GetLastCommittedURL().spec() +
                 "' from frame with URL '" +
                 sender->GetLastCommittedURL().spec() +
                 "'. The frame attempting navigation of the top-level window "
                 "is sandboxed, but the flag of 'allow-top-navigation' or "
                 "'allow-top-navigation-by-user-activation' is not set.");
      return false;
    }
  }
  // Reached for siblings, ancestors below the top frame and other windows, refused without a
  // console message.
  return false;
}

}  // namespace content
