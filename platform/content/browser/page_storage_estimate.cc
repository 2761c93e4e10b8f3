// The storage estimate of a page's origin: the bytes its local storage and
// its indexedDB databases hold, from the stores themselves, and its quota.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"
#include "platform/content/browser/page_permission_host.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// Each origin's share, whatever the disk: the answer a page plans by.
constexpr uint64_t kOriginQuota = uint64_t{10} * 1024 * 1024 * 1024;

// Adds up the origin's databases one after another, then answers.
struct Tally {
  std::string origin;
  // Weak because the store may go between two reads.
  base::WeakPtr<IndexedDBContextImpl> databases;
  std::vector<std::string> names;
  // Index of the next name to read; it only grows, which ends the chain.
  size_t next = 0;
  uint64_t usage = 0;
  base::OnceCallback<void(uint64_t)> done;
};

// Each read's callback calls this again, and the tally moves along with it, so exactly one step
// owns it at a time.
void CountNextDatabase(std::unique_ptr<Tally> tally) {
  // If the store has gone, the total so far is the answer, so `done` still runs.
  if (tally->next >= tally->names.size() || !tally->databases) {
    const uint64_t usage = tally->usage;
    std::move(tally->done).Run(usage);
    return;
  }
  IndexedDBContextImpl* databases = tally->databases.get();
  // Copies, because the tally moves into the callback of the same call and may be freed while Read
  // still uses its arguments.
  const std::string origin = tally->origin;
  const std::string name = tally->names[tally->next++];
  databases->Read(
      origin, name,
      base::BindOnce(
          [](std::unique_ptr<Tally> tally, std::string name,
             std::optional<blink::mojom::IndexedDBStoredDatabase> stored) {
            if (stored) {
              // A name of 4, a schema of 100 and records of 50 and 30 bytes add 184. A read that
              // finds no database adds nothing, and the count goes on.
              tally->usage += name.size() + stored->schema.size();
              for (const blink::mojom::IndexedDBRecord& record :
                   stored->records) {
                tally->usage += record.value.size();
              }
            }
            CountNextDatabase(std::move(tally));
          },
          std::move(tally), name));
}

}  // namespace

// Answers status 0 with "usage quota" as text, or status 1 with empty text when there is no
// context or the origin is opaque.
void PagePermissionHost::EstimateStorage(TextCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  BrowserContext* context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  const url::Origin origin =
      frame ? frame->GetLastCommittedOrigin() : url::Origin();
  if (!context || origin.opaque()) {
    std::move(callback).Run(1, std::string());
    return;
  }
  estimates_.push_back(std::move(callback));
  // A count is already running, so this call only joins the list and shares its result.
  if (estimates_.size() > 1) {
    return;
  }
  StoragePartition* partition = context->GetDefaultStoragePartition();
  DOMStorageContextImpl* areas = partition->GetDOMStorageContextImpl();
  auto tally = std::make_unique<Tally>();
  tally->origin = origin.Serialize();
  tally->databases = partition->GetIndexedDBContextImpl()->GetWeakPtr();
  // Answers only while this document's interface lives.
  tally->done = base::BindOnce(
      [](base::WeakPtr<PagePermissionHost> self, uint64_t usage) {
        if (!self) {
          return;
        }
        // A usage of 184 gives "184 10737418240", the quota being 10 * 1024 * 1024 * 1024.
        const std::string text =
            std::to_string(usage) + " " + std::to_string(kOriginQuota);
        // The list is emptied before any answer runs, so a call made from an answer starts a new
        // count instead of joining this finished one.
        for (TextCallback& waiting : std::exchange(self->estimates_, {})) {
          std::move(waiting).Run(0, text);
        }
      },
      weak_factory_.GetWeakPtr());
  DOMStorageContextImpl::AreaKey key;
  key.origin = tally->origin;
  // The steps are chained: local storage first, then the list of databases, then each database in
  // turn.
  areas->OpenArea(
      key,
      base::BindOnce(
          [](std::unique_ptr<Tally> tally,
             const blink::mojom::StorageItems& items) {
            for (const auto& [item_key, value] : items) {
              // Counts two bytes per unit of text: a key of 3 and a value of 5 add 16.
              tally->usage += (item_key.size() + value.size()) * 2;
            }
            if (!tally->databases) {
              // With no names listed this goes straight to the answer, which then covers local
              // storage alone.
              CountNextDatabase(std::move(tally));
              return;
            }
            IndexedDBContextImpl* databases = tally->databases.get();
            const std::string origin = tally->origin;
            databases->List(
                origin,
                base::BindOnce(
                    [](std::unique_ptr<Tally> tally,
                       std::vector<blink::mojom::IndexedDBDatabaseInfo> list) {
                      for (const auto& info : list) {
                        tally->names.push_back(info.name);
                      }
                      CountNextDatabase(std::move(tally));
                    },
                    std::move(tally)));
          },
          std::move(tally)));
}

}  // namespace content
