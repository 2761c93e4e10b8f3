#ifndef PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_HOST_H_
#define PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_HOST_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/url/origin.h"

namespace content {

class RenderFrameHost;

// A document's IndexedDB interface: the databases of the origin the
// browser gives the frame's committed document when it asks (a document
// of an opaque origin gets none), or a shared worker's, of the origin of
// the script the browser fetched for it. Requests over the limits are
// dropped. Owned by its frame host, which makes a new one for each
// document's request, or by its shared worker. UI thread.
class IndexedDBHost : public blink::mojom::IndexedDB,
                      public IndexedDBConnections::Holder {
 public:
  // `context` may go first.
  IndexedDBHost(RenderFrameHost* frame,
                IndexedDBContextImpl* context,
                mojo::PendingAssociatedEndpoint endpoint);
  IndexedDBHost(const url::Origin& origin,
                IndexedDBContextImpl* context,
                mojo::PendingReceiver<blink::mojom::IndexedDB> receiver);
  ~IndexedDBHost() override;
  IndexedDBHost(const IndexedDBHost&) = delete;
  IndexedDBHost& operator=(const IndexedDBHost&) = delete;

  // blink::mojom::IndexedDB:
  void Open(const std::string& name, OpenCallback callback) override;
  void Commit(uint64_t base_version,
              uint64_t version,
              const std::string& name,
              const std::string& schema,
              std::vector<blink::mojom::IndexedDBWrite> writes) override;
  void Delete(const std::string& name) override;
  void List(ListCallback callback) override;
  void Hold(const std::string& name, uint64_t connections) override;
  void Upgrade(const std::string& name,
               uint64_t old_version,
               uint64_t new_version,
               UpgradeCallback callback) override;
  void AwaitEvent(EventCallback callback) override;

  // IndexedDBConnections::Holder:
  void OnIndexedDBEvent(EventKind kind,
                        const std::string& name,
                        uint64_t old_version,
                        uint64_t new_version) override;

 private:
  struct Event {
    EventKind kind;
    std::string name;
    uint64_t old_version;
    uint64_t new_version;
  };

  // The context when the document may keep databases; else null.
  IndexedDBContextImpl* Allowed() const;

  const url::Origin origin_;
  base::WeakPtr<IndexedDBContextImpl> context_;
  // Events the document has not asked for yet, and its waiting question.
  std::deque<Event> events_;
  EventCallback awaiting_;
  mojo::AssociatedReceiver<blink::mojom::IndexedDB> receiver_{this};
  // A shared worker's, over a pipe of its own.
  mojo::Receiver<blink::mojom::IndexedDB> worker_receiver_{this};
  base::WeakPtrFactory<IndexedDBHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_HOST_H_
