#ifndef PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_HOST_H_
#define PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_HOST_H_

#include <cstdint>
#include <deque>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/url/origin.h"

namespace content {

class RenderFrameHost;

// A document's storage interface: its origin's areas in the partition's
// context, for the origin the browser gives the frame's committed document
// when it asks (a document of an opaque origin gets none), and the other
// documents' changes and the receipts of its own queued, in the order they
// were made, until the frame asks for the next. Owned by
// its frame host, which makes a new one for each document's request. UI
// thread.
class DOMStorageHost : public blink::mojom::DomStorage,
                       public DOMStorageContextImpl::Observer {
 public:
  // `context` may go first; `session` is the window's session namespace.
  DOMStorageHost(RenderFrameHost* frame,
                 DOMStorageContextImpl* context,
                 int64_t session,
                 mojo::PendingAssociatedEndpoint endpoint);
  ~DOMStorageHost() override;
  DOMStorageHost(const DOMStorageHost&) = delete;
  DOMStorageHost& operator=(const DOMStorageHost&) = delete;

  // The origin whose storage a frame's document uses: its committed one,
  // or for an about: document the nearest ancestor's with another URL.
  static url::Origin StorageOriginOf(RenderFrameHost* frame);

  // blink::mojom::DomStorage:
  void OpenArea(blink::mojom::StorageKind kind,
                OpenAreaCallback callback) override;
  void SetItem(blink::mojom::StorageKind kind,
               const std::u16string& key,
               const std::u16string& value) override;
  void RemoveItem(blink::mojom::StorageKind kind,
                  const std::u16string& key) override;
  void Clear(blink::mojom::StorageKind kind) override;
  void AwaitChange(ChangeCallback callback) override;

  // DOMStorageContextImpl::Observer:
  void OnAreaChanged(const blink::mojom::StorageChange& change) override;

 private:
  DOMStorageContextImpl::AreaKey KeyFor(blink::mojom::StorageKind kind) const;
  // The receipt of one of the document's own changes: the document's copy
  // of the area follows others' changes only where none of its own is on
  // the way.
  static blink::mojom::StorageChange ReceiptFor(blink::mojom::StorageKind kind);
  // The context, when the area of `kind` is open; else null.
  DOMStorageContextImpl* OpenContext(blink::mojom::StorageKind kind) const;
  // The frame's document URL now, for the changes' receivers.
  std::string DocumentUrl() const;
  void Flush();
  void OnDisconnect();

  const int process_id_;
  const int routing_id_;
  const url::Origin origin_;
  const int64_t session_;
  base::WeakPtr<DOMStorageContextImpl> context_;
  bool observing_ = false;
  bool opened_[blink::mojom::kStorageKindCount] = {};
  mojo::AssociatedReceiver<blink::mojom::DomStorage> receiver_{this};
  std::deque<blink::mojom::StorageChange> changes_;
  ChangeCallback waiting_;
  base::WeakPtrFactory<DOMStorageHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_HOST_H_
