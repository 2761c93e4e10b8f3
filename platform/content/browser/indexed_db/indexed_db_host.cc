/*
 * Screens a renderer's IndexedDB calls and passes them to the partition's context under this
 * host's own origin. The caller never names an origin: it is fixed at construction and serialized
 * into each request. Open, Commit, Delete and List go on to the context itself, while Hold and
 * Upgrade go to its connections, which are given this host as the holder. Events come back through
 * OnIndexedDBEvent and are matched with the question left by AwaitEvent, whichever of the two
 * arrives first waiting for the other.
 */
#include "platform/content/browser/indexed_db/indexed_db_host.h"

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/browser/dom_storage/dom_storage_host.h"

namespace content {

using blink::mojom::IndexedDBDatabaseInfo;
using blink::mojom::IndexedDBStoredDatabase;
using blink::mojom::kIndexedDBMaxNameBytes;
using blink::mojom::kIndexedDBMaxSchemaBytes;

// The origin is read from the frame once, here, and is const, so what the frame does later does
// not change which databases this host serves.
IndexedDBHost::IndexedDBHost(RenderFrameHost* frame,
                             IndexedDBContextImpl* context,
                             mojo::PendingAssociatedEndpoint endpoint)
    : origin_(DOMStorageHost::StorageOriginOf(frame)),
      context_(context->GetWeakPtr()) {
  receiver_.Bind(mojo::PendingAssociatedReceiver<blink::mojom::IndexedDB>(
      std::move(endpoint)));
}

// Each constructor binds one of the two receivers; the other stays unbound for the host's whole
// life.
IndexedDBHost::IndexedDBHost(
    const url::Origin& origin,
    IndexedDBContextImpl* context,
    mojo::PendingReceiver<blink::mojom::IndexedDB> receiver)
    : origin_(origin), context_(context->GetWeakPtr()) {
  worker_receiver_.Bind(std::move(receiver));
}

IndexedDBHost::~IndexedDBHost() {
  // The connections were handed `this` as a plain pointer, so they must forget it before the host
  // goes. If the context went first, its connections went with it and there is nothing to undo.
  if (context_) {
    context_->connections().Forget(this);
  }
}

IndexedDBContextImpl* IndexedDBHost::Allowed() const {
  // Null stands for two cases, an opaque origin and a context already destroyed; callers refuse
  // both alike.
  return origin_.opaque() ? nullptr : context_.get();
}

void IndexedDBHost::Open(const std::string& name, OpenCallback callback) {
  IndexedDBContextImpl* context = Allowed();
  if (!context || name.size() > kIndexedDBMaxNameBytes) {
    // False means refused. A database that is merely not stored answers true with null instead.
    std::move(callback).Run(false, nullptr);
    return;
  }
  context->Read(origin_.Serialize(), name,
                base::BindOnce(
                    [](OpenCallback callback,
                       std::optional<IndexedDBStoredDatabase> database) {
                      // The pointer is into this lambda's own parameter, so it is good only while
                      // the callback runs.
                      std::move(callback).Run(true,
                                              database ? &*database : nullptr);
                    },
                    std::move(callback)));
}

void IndexedDBHost::Commit(uint64_t base_version,
                           uint64_t version,
                           const std::string& name,
                           const std::string& schema,
                           std::vector<blink::mojom::IndexedDBWrite> writes) {
  IndexedDBContextImpl* context = Allowed();
  // A bad commit is dropped without a reply, as the call carries no callback. Version 0 means a
  // database not kept, so nothing can be committed as 0. Equal versions pass: base 3 to 3 writes
  // without a version change, 3 to 4 raises it, and 3 to 2 is dropped.
  if (!context || name.size() > kIndexedDBMaxNameBytes ||
      schema.size() > kIndexedDBMaxSchemaBytes || version == 0 ||
      version < base_version) {
    return;
  }
  context->Commit(origin_.Serialize(), name, base_version, version, schema,
                  std::move(writes));
}

void IndexedDBHost::Delete(const std::string& name) {
  if (IndexedDBContextImpl* context = Allowed()) {
    context->Delete(origin_.Serialize(), name);
  }
}

void IndexedDBHost::List(ListCallback callback) {
  IndexedDBContextImpl* context = Allowed();
  if (!context) {
    // As in Open, false is a refusal; an origin without databases answers true with an empty list.
    std::move(callback).Run(false, {});
    return;
  }
  context->List(
      origin_.Serialize(),
      base::BindOnce(
          [](ListCallback callback, std::vector<IndexedDBDatabaseInfo> infos) {
            std::move(callback).Run(true, infos);
          },
          std::move(callback)));
}

void IndexedDBHost::Hold(const std::string& name, uint64_t connections) {
  if (IndexedDBContextImpl* context = Allowed();
      context && name.size() <= kIndexedDBMaxNameBytes) {
    context->connections().SetHeld(this, origin_.Serialize(), name,
                                   connections);
  }
}

void IndexedDBHost::Upgrade(const std::string& name,
                            uint64_t old_version,
                            uint64_t new_version,
                            UpgradeCallback callback) {
  IndexedDBContextImpl* context = Allowed();
  if (!context || name.size() > kIndexedDBMaxNameBytes) {
    // Answered at once rather than dropped, so the requester is not left waiting for a reply.
    std::move(callback).Run();
    return;
  }
  context->connections().RequestUpgrade(this, origin_.Serialize(), name,
                                        old_version, new_version,
                                        std::move(callback));
}

void IndexedDBHost::AwaitEvent(EventCallback callback) {
  // One question at a time: a second one takes the first's place.
  awaiting_ = std::move(callback);
  // Events are queued only while no question waits, and a question stays only when the queue is
  // empty, so the two are never both present.
  if (!events_.empty()) {
    // The event leaves the queue before the callback runs, so the queue is already in order
    // whatever the callback does.
    Event event = std::move(events_.front());
    events_.pop_front();
    std::move(awaiting_).Run(event.kind, event.name, event.old_version,
                             event.new_version);
  }
}

void IndexedDBHost::OnIndexedDBEvent(EventKind kind,
                                     const std::string& name,
                                     uint64_t old_version,
                                     uint64_t new_version) {
  if (awaiting_) {
    // Running the moved callback empties `awaiting_`, so one question gets one event and the next
    // event is queued.
    std::move(awaiting_).Run(kind, name, old_version, new_version);
    return;
  }
  // A document that never asks keeps only its latest events.
  constexpr size_t kMaxQueuedEvents = 1024;
  // When event 1025 arrives at a full queue, event 1 is discarded and events 2 to 1025 remain.
  if (events_.size() >= kMaxQueuedEvents) {
    events_.pop_front();
  }
  events_.push_back(Event{kind, name, old_version, new_version});
}

}  // namespace content
