// The windows a page's scripts reach beyond its own document: the frames of
// its page, the window that opened it and the ones it opened. The browser
// routes their messages and closings, and decides each time whether the
// sender may reach the target and what origin the target's document has,
// whatever the renderer claims.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/document_referrer.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

std::set<WebContentsImpl*>& LiveContents() {
  static std::set<WebContentsImpl*> contents;
  return contents;
}

// The origin a frame's document runs with: its own, or, for an about:
// document, its nearest ancestor's that is not one.
url::Origin EffectiveOriginOf(RenderFrameHost* host) {
  RenderFrameHost* frame = host;
  while (frame->GetParent() &&
         !frame->IsSandboxed(blink::WebSandboxFlags::kOrigin) &&
         (!frame->GetLastCommittedURL().is_valid() ||
          frame->GetLastCommittedURL().SchemeIs("about"))) {
    frame = frame->GetParent();
  }
  // A window's initial empty document has its opener's origin.
  if (std::optional<url::Origin> initial = frame->InitialDocumentOriginNow()) {
    return *initial;
  }
  return frame->GetLastCommittedOrigin();
}

bool SameOrigin(const url::Origin& a, const url::Origin& b) {
  return !a.opaque() && !b.opaque() && a.Serialize() == b.Serialize();
}

// Whether a message for `target_origin` may reach a document of `target`
// sent by one of `sender`: any document for "*", one of the sender's own
// origin for "/", else one of exactly the origin named.
bool TargetOriginMatches(const std::string& target_origin,
                         const url::Origin& sender,
                         const url::Origin& target) {
  if (target_origin == "*") {
    return true;
  }
  if (target_origin == "/") {
    return SameOrigin(sender, target);
  }
  return SameOrigin(url::Origin::Create(GURL(target_origin)), target);
}

}  // namespace

void WebContentsImpl::Register() {
  LiveContents().insert(this);
}

void WebContentsImpl::Unregister() {
  LiveContents().erase(this);
  // The page that opened this one learns that its window closed.
  FrameTreeNode* opener_node = nullptr;
  WebContentsImpl* opener =
      opener_frame_id() ? FromFrameTreeNodeId(opener_frame_id(), &opener_node)
                        : nullptr;
  RenderFrameHostImpl* opener_host =
      opener ? opener_node->current_frame_host() : nullptr;
  if (opener_host && root_ && root_->current_frame_host()) {
    opener_host->process()->DeliverWindowNotice(
        opener_host->GetRoutingID(), mojom::WindowNotice::kClosed,
        root_->frame_tree_node_id(), std::string(), std::string());
  }
}

// static
WebContentsImpl* WebContentsImpl::FromFrameTreeNodeId(int id,
                                                      FrameTreeNode** node) {
  for (WebContentsImpl* contents : LiveContents()) {
    if (contents->being_destroyed_) {
      continue;
    }
    if (FrameTreeNode* found = contents->FindNode(id)) {
      *node = found;
      return contents;
    }
  }
  return nullptr;
}

bool WebContentsImpl::IsRelatedTo(const WebContentsImpl* other) const {
  if (other == this) {
    return true;
  }
  FrameTreeNode* node = nullptr;
  return (other->opener_frame_id() &&
          FromFrameTreeNodeId(other->opener_frame_id(), &node) == this) ||
         (opener_frame_id() &&
          FromFrameTreeNodeId(opener_frame_id(), &node) == other);
}

WebContents* WebContentsImpl::FindRelatedWindowNamed(const std::string& name) {
  for (WebContentsImpl* contents : LiveContents()) {
    if (contents != this && !contents->being_destroyed_ &&
        contents->main_frame_name() == name && IsRelatedTo(contents)) {
      return contents;
    }
  }
  return nullptr;
}

bool WebContentsImpl::JoinOpenerProcess(RenderFrameHost* opener) {
  auto* opener_contents = opener ? static_cast<WebContentsImpl*>(
                                       WebContents::FromRenderFrameHost(opener))
                                 : nullptr;
  RenderFrameHostImpl* opener_host =
      opener_contents ? opener_contents->ActiveHost(opener) : nullptr;
  RenderFrameHostImpl* current = root_->current_frame_host();
  // Only a top frame that no renderer has heard of yet moves, and only
  // next to an opener that may reach it.
  if (!opener_host || opener_contents == this || !current ||
      root_->navigation_ || current->GetLastCommittedURL().is_valid() ||
      current->process()->HasFrame(current->GetRoutingID()) ||
      current->process() == opener_host->process() ||
      opener_contents->opener_frame_id() == root_->frame_tree_node_id() ||
      opener_frame_id() != opener_host->GetFrameTreeNodeId()) {
    return false;
  }
  // A page of an opaque origin (sandboxed, data:) opens an opaque window;
  // it stays in a renderer of its own, as before.
  if (EffectiveOriginOf(opener_host).opaque()) {
    return false;
  }
  std::shared_ptr<RenderProcessHostImpl> process;
  for (const auto& candidate : opener_contents->processes_) {
    if (candidate.get() == opener_host->process()) {
      process = candidate;
    }
  }
  if (!process) {
    return false;
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  processes_.push_back(process);
  process->AddObserver(this);
  std::unique_ptr<RenderFrameHostImpl> old_host = std::move(root_->current_);
  root_->current_ = CreateFrameHost(root_.get(), process.get(),
                                    RenderFrameHost::LifecycleState::kActive);
  root_->current_->set_initial_document_origin(EffectiveOriginOf(opener_host));
  for (WebContentsObserver& observer : observers()) {
    observer.RenderFrameHostChanged(old_host.get(), root_->current_.get());
  }
  if (!self) {
    return false;
  }
  RetireFrameHost(std::move(old_host));
  DropUnusedProcesses();
  return true;
}

void WebContentsImpl::SendFrameIds(RenderFrameHostImpl* host) {
  FrameTreeNode* node = host->frame_tree_node();
  if (!node) {
    return;
  }
  const int parent = node->parent() ? node->parent()->frame_tree_node_id() : 0;
  // Only a page's top frame has an opener. Its origin is what the window's
  // initial empty document runs with.
  const int opener = node->IsMainFrame() ? opener_frame_id() : 0;
  FrameTreeNode* opener_node = nullptr;
  RenderFrameHostImpl* opener_host =
      opener && FromFrameTreeNodeId(opener, &opener_node)
          ? opener_node->current_frame_host()
          : nullptr;
  host->process()->DeliverWindowNotice(
      host->GetRoutingID(), mojom::WindowNotice::kFrameIds,
      node->frame_tree_node_id(),
      opener_host ? opener_host->GetLastCommittedOrigin().Serialize()
                  : std::string(),
      std::to_string(parent) + " " +
          std::to_string(root_->frame_tree_node_id()) + " " +
          std::to_string(opener) + " " +
          (node->IsMainFrame() ? main_frame_name() : std::string()));
  host->process()->DeliverWindowNotice(
      host->GetRoutingID(), mojom::WindowNotice::kFrameToken,
      node->frame_tree_node_id(), std::string(),
      host->GetFrameToken().ToString());
}

void WebContentsImpl::SendChildLoad(FrameTreeNode* node, bool loaded) {
  FrameTreeNode* parent = node ? node->parent() : nullptr;
  RenderFrameHostImpl* parent_host =
      parent ? parent->current_frame_host() : nullptr;
  if (!parent_host || !parent_host->process()) {
    return;
  }
  for (size_t i = 0; i < parent->children().size(); ++i) {
    if (parent->children()[i].get() == node) {
      parent_host->process()->DeliverWindowNotice(
          parent_host->GetRoutingID(), mojom::WindowNotice::kChildLoad,
          static_cast<int32_t>(i), std::string(), loaded ? "loaded" : "ended");
      return;
    }
  }
}

void WebContentsImpl::PostWindowMessageFromPage(
    RenderFrameHost* frame,
    int32_t target,
    const std::string& target_origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  RenderFrameHostImpl* sender = ActiveHost(frame);
  if (!sender || !sender->frame_tree_node()) {
    return;
  }
  FrameTreeNode* node = nullptr;
  WebContentsImpl* contents = nullptr;
  if (target == 0) {
    node = sender->frame_tree_node();
    contents = this;
  } else if (target < 0) {
    const size_t index = static_cast<size_t>(-1 - static_cast<int64_t>(target));
    const auto& children = sender->frame_tree_node()->children();
    if (index < children.size()) {
      node = children[index].get();
      contents = this;
    }
  } else {
    contents = FromFrameTreeNodeId(target, &node);
  }
  if (!contents || !IsRelatedTo(contents)) {
    return;
  }
  RenderFrameHostImpl* receiver = node->current_frame_host();
  if (!receiver) {
    return;
  }
  FrameTreeNode::PendingWindowMessage message;
  message.sender_node_id = sender->frame_tree_node_id();
  message.sender_origin = EffectiveOriginOf(sender);
  message.target_origin = target_origin;
  message.data = data;
  message.ports = std::move(ports);
  contents->DeliverWindowMessage(receiver, std::move(message));
}

void WebContentsImpl::DeliverWindowMessage(
    RenderFrameHostImpl* receiver,
    FrameTreeNode::PendingWindowMessage message) {
  FrameTreeNode* node = receiver->frame_tree_node();
  if (!node) {
    return;
  }
  // A frame that has no document yet gets the message with its first one,
  // checked against that document's origin then.
  static constexpr size_t kMaxPendingWindowMessages = 64;
  if (!receiver->GetLastCommittedURL().is_valid()) {
    if (node->pending_window_messages_.size() < kMaxPendingWindowMessages) {
      node->pending_window_messages_.push_back(std::move(message));
    }
    return;
  }
  // A mismatch drops the message without a word to the sender; its ports
  // close.
  if (!TargetOriginMatches(message.target_origin, message.sender_origin,
                           EffectiveOriginOf(receiver))) {
    return;
  }
  if (!message.ports.empty()) {
    receiver->process()->DeliverWindowMessage(
        receiver->GetRoutingID(), message.sender_node_id,
        message.sender_origin.Serialize(), message.data,
        std::move(message.ports));
    return;
  }
  receiver->process()->DeliverWindowNotice(
      receiver->GetRoutingID(), mojom::WindowNotice::kMessage,
      message.sender_node_id, message.sender_origin.Serialize(), message.data);
}

void WebContentsImpl::DeliverPendingWindowMessages(RenderFrameHostImpl* host) {
  FrameTreeNode* node = host->frame_tree_node();
  if (!node || node->current_frame_host() != host ||
      !host->GetLastCommittedURL().is_valid()) {
    return;
  }
  std::deque<FrameTreeNode::PendingWindowMessage> pending =
      std::move(node->pending_window_messages_);
  node->pending_window_messages_.clear();
  for (FrameTreeNode::PendingWindowMessage& message : pending) {
    DeliverWindowMessage(host, std::move(message));
  }
}

void WebContentsImpl::NavigateWindowFromPage(RenderFrameHost* frame,
                                             int32_t target,
                                             const GURL& url,
                                             const PageNavigationParams& page) {
  RenderFrameHostImpl* sender = ActiveHost(frame);
  // Script URLs run in their own renderer's frames only.
  if (!sender || !sender->frame_tree_node() || !url.is_valid() ||
      url.SchemeIs("javascript")) {
    return;
  }
  FrameTreeNode* sender_node = sender->frame_tree_node();
  FrameTreeNode* node = nullptr;
  WebContentsImpl* contents = nullptr;
  if (target < 0) {
    const size_t index = static_cast<size_t>(-1 - static_cast<int64_t>(target));
    const auto& children = sender_node->children();
    if (index < children.size()) {
      node = children[index].get();
      contents = this;
    }
  } else if (target > 0) {
    contents = FromFrameTreeNodeId(target, &node);
  }
  if (!contents || !node || node == sender_node || !IsRelatedTo(contents)) {
    return;
  }
  RenderFrameHostImpl* receiver = node->current_frame_host();
  if (!receiver || !SandboxAllowsNavigating(sender, node, contents == this)) {
    return;
  }
  // As a renderer lets its own frames navigate each other: a window of
  // the sender's origin, an ancestor of the sender's frame, or one inside
  // it.
  auto is_ancestor = [](FrameTreeNode* ancestor, FrameTreeNode* of) {
    for (FrameTreeNode* at = of->parent(); at; at = at->parent()) {
      if (at == ancestor) {
        return true;
      }
    }
    return false;
  };
  if (!SameOrigin(EffectiveOriginOf(sender), EffectiveOriginOf(receiver)) &&
      !(contents == this &&
        (is_ancestor(node, sender_node) || is_ancestor(sender_node, node)))) {
    return;
  }
  LoadURLParams params(url);
  params.is_renderer_initiated = true;
  params.initiator_origin = EffectiveOriginOf(sender);
  const std::optional<network::mojom::ReferrerPolicy> asked =
      page.referrer_policy.empty()
          ? std::nullopt
          : ReferrerPolicyFromHeader(page.referrer_policy);
  params.referrer = Referrer{sender->GetLastCommittedURL(),
                             asked.value_or(sender->referrer_policy())};
  params.initiator_frame_token = sender->GetGlobalFrameToken();
  SetFormBody(page, &params);
  if (!node->IsMainFrame()) {
    params.frame_tree_node_id = node->frame_tree_node_id();
  }
  contents->LoadAfterBeforeUnload(node, params);
}

void WebContentsImpl::LoadAfterBeforeUnload(FrameTreeNode* node,
                                            const LoadURLParams& params) {
  RenderFrameHostImpl* host = node->current_frame_host();
  if (host && host->has_before_unload_listeners() &&
      host->process()->UpdateDocumentHistory(
          host->GetRoutingID(), mojom::DocumentHistoryStep::kBeforeUnload,
          last_committed_index_, GetEntryCount(), host->GetLastCommittedURL(),
          std::string())) {
    BeforeUnloadAsk ask;
    ask.node_id = node->frame_tree_node_id();
    ask.host = host;
    ask.load = params;
    before_unload_asks_.push_back(std::move(ask));
    return;
  }
  LoadURLWithParams(params);
}

void WebContentsImpl::FinishLoadAfterBeforeUnload(BeforeUnloadAsk ask,
                                                  bool proceed) {
  // As for a page that navigates itself: the page's answer takes the
  // before-unload road, where the delegate may hold back a load the page
  // agreed to; a refusal keeps the page.
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  bool go = proceed;
  if (WebContentsDelegate* delegate = GetDelegate()) {
    delegate->BeforeUnloadFired(this, proceed, &go);
    if (!self) {
      return;
    }
  }
  FrameTreeNode* node = FindNode(ask.node_id);
  if (go && node && node->current_frame_host() == ask.host) {
    LoadURLWithParams(*ask.load);
  }
}

void WebContentsImpl::CloseWindowFromPage(RenderFrameHost* frame,
                                          int32_t target) {
  RenderFrameHostImpl* sender = ActiveHost(frame);
  if (!sender || !sender->frame_tree_node()) {
    return;
  }
  WebContentsImpl* contents = nullptr;
  FrameTreeNode* node = nullptr;
  if (target == 0) {
    contents = this;
    node = sender->frame_tree_node();
  } else if (target > 0) {
    contents = FromFrameTreeNodeId(target, &node);
  }
  // Scripts close only top windows that a page opened, as browsers let
  // them; the contents' delegate closes it after the current task.
  if (!contents || !node->IsMainFrame() || !contents->opened_by_page() ||
      !IsRelatedTo(contents)) {
    return;
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<WebContentsImpl> contents) {
                       if (contents && contents->GetDelegate()) {
                         contents->GetDelegate()->CloseContents(contents.get());
                       }
                     },
                     contents->weak_factory_.GetWeakPtr()));
}

}  // namespace content
