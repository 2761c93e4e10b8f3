/*
 * Serves one document's storage calls by passing them to the shared context under keys built from
 * the origin fixed at construction. The context tells this host of others' changes but skips it as
 * the source of its own, for which the host queues a receipt instead. Both go through one queue,
 * and the document draws from it one entry per request. Areas must be opened first, or changes are
 * ignored without a receipt.
 */
#include "platform/content/browser/dom_storage/dom_storage_host.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"

namespace content {

using blink::mojom::StorageKind;

DOMStorageHost::DOMStorageHost(RenderFrameHost* frame,
                               DOMStorageContextImpl* context,
                               int64_t session,
                               mojo::PendingAssociatedEndpoint endpoint)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()),
      origin_(StorageOriginOf(frame)),
      session_(session),
      context_(context->GetWeakPtr()) {
  receiver_.Bind(mojo::PendingAssociatedReceiver<blink::mojom::DomStorage>(
      std::move(endpoint)));
  // The receiver is a member, so its handler cannot outlive the host it points to.
  receiver_.set_disconnect_handler(
      base::BindOnce(&DOMStorageHost::OnDisconnect, base::Unretained(this)));
  if (!origin_.opaque()) {
    context->AddObserver(origin_.Serialize(), session_, this);
    observing_ = true;
  }
}

DOMStorageHost::~DOMStorageHost() {
  // May be the second run after a real disconnect; `observing_` is false by then, so the observer
  // is not removed twice.
  OnDisconnect();
}

// static
url::Origin DOMStorageHost::StorageOriginOf(RenderFrameHost* frame) {
  RenderFrameHost* document = frame;
  // An about: frame inside another about: frame in an https page climbs two steps to that page. A
  // sandboxed frame of opaque origin stops at itself, so it does not borrow its parent's storage.
  while (document->GetParent() &&
         !document->IsSandboxed(blink::WebSandboxFlags::kOrigin) &&
         document->GetLastCommittedURL().SchemeIs("about")) {
    document = document->GetParent();
  }
  // A window's initial `about:blank` has its opener's origin.
  if (std::optional<url::Origin> initial =
          document->InitialDocumentOriginNow()) {
    return *initial;
  }
  return document->GetLastCommittedOrigin();
}

void DOMStorageHost::OnDisconnect() {
  receiver_.reset();
  weak_factory_.InvalidateWeakPtrs();
  changes_.clear();
  waiting_.Reset();
  if (observing_ && context_) {
    context_->RemoveObserver(this);
  }
  observing_ = false;
}

DOMStorageContextImpl::AreaKey DOMStorageHost::KeyFor(StorageKind kind) const {
  // Session 0 for the lasting kind gives all windows of an origin the same area.
  return {kind, kind == StorageKind::kSession ? session_ : 0,
          origin_.Serialize()};
}

DOMStorageContextImpl* DOMStorageHost::OpenContext(StorageKind kind) const {
  return opened_[static_cast<uint32_t>(kind)] ? context_.get() : nullptr;
}

std::string DOMStorageHost::DocumentUrl() const {
  // Looked up by ids on each call, since the host keeps no frame pointer; a frame that is gone
  // gives an empty URL.
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  return frame ? frame->GetLastCommittedURL().spec() : std::string();
}

void DOMStorageHost::OpenArea(StorageKind kind, OpenAreaCallback callback) {
  if (origin_.opaque() || !context_) {
    std::move(callback).Run(false, {});
    return;
  }
  // Marked before the read is done, so a write may arrive while the area is still loading. The
  // context refuses it then, and the document gets a refused receipt.
  opened_[static_cast<uint32_t>(kind)] = true;
  context_->OpenArea(KeyFor(kind),
                     base::BindOnce(
                         [](OpenAreaCallback callback,
                            const blink::mojom::StorageItems& items) {
                           std::move(callback).Run(true, items);
                         },
                         std::move(callback)));
}

void DOMStorageHost::SetItem(StorageKind kind,
                             const std::u16string& key,
                             const std::u16string& value) {
  DOMStorageContextImpl* context = OpenContext(kind);
  if (!context) {
    return;
  }
  blink::mojom::StorageChange receipt = ReceiptFor(kind);
  // A write over the quota is the renderer's mistake or a race with
  // another document's write; either way the area stays as it is, and the
  // document hears what it holds.
  if (!context->SetItem(KeyFor(kind), key, value, DocumentUrl(), this)) {
    receipt.refused = true;
    receipt.key = key;
    // Sends back the value still held, so the document can undo its own copy; `old_value` stays
    // unset when there is no such item.
    if (const std::u16string* kept = context->GetItem(KeyFor(kind), key)) {
      receipt.old_value = *kept;
    }
  }
  // Queued whether the write was taken, refused or changed nothing, so each write to an opened
  // kind gets one receipt. It follows the context's call, which keeps receipts and others' changes
  // in the order they were applied.
  OnAreaChanged(receipt);
}

void DOMStorageHost::RemoveItem(StorageKind kind, const std::u16string& key) {
  if (DOMStorageContextImpl* context = OpenContext(kind)) {
    context->RemoveItem(KeyFor(kind), key, DocumentUrl(), this);
    OnAreaChanged(ReceiptFor(kind));
  }
}

void DOMStorageHost::Clear(StorageKind kind) {
  if (DOMStorageContextImpl* context = OpenContext(kind)) {
    context->Clear(KeyFor(kind), DocumentUrl(), this);
    OnAreaChanged(ReceiptFor(kind));
  }
}

// static
blink::mojom::StorageChange DOMStorageHost::ReceiptFor(StorageKind kind) {
  blink::mojom::StorageChange receipt;
  receipt.kind = kind;
  receipt.from_this_document = true;
  return receipt;
}

void DOMStorageHost::AwaitChange(ChangeCallback callback) {
  // One request is held at a time, and it is answered at once if changes are already queued.
  waiting_ = std::move(callback);
  Flush();
}

void DOMStorageHost::OnAreaChanged(const blink::mojom::StorageChange& change) {
  changes_.push_back(change);
  Flush();
}

void DOMStorageHost::Flush() {
  if (!waiting_ || changes_.empty()) {
    return;
  }
  blink::mojom::StorageChange change = std::move(changes_.front());
  changes_.pop_front();
  // Running the callback uses it up, so one request takes one change: with three queued, two stay
  // until the document asks again. The entry is popped first, so a new request made meanwhile
  // cannot get it twice.
  std::move(waiting_).Run(change);
}

}  // namespace content
