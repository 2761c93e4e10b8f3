/*
 * Keeps the storage items of every open area in memory and answers reads and changes from there,
 * with the database as a follower for lasting areas. An area must be opened before its items can
 * be read or changed. A change updates the map, joins the pending batch and is then told to the
 * other observers. Batches, reads and the database's deletion all run on one sequenced runner, so
 * the order in which they are posted is what keeps a read from missing an earlier write.
 */
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"

namespace content {
namespace {

using blink::mojom::StorageChange;
using blink::mojom::StorageItems;
using blink::mojom::StorageKind;

// Counts UTF-16 code units, not bytes or characters: key "ab" with value "xyz" is 5, and a
// character outside the basic plane counts as 2.
size_t UnitsOf(const std::u16string& key, const std::u16string& value) {
  return key.size() + value.size();
}

size_t UnitsOf(const StorageItems& items) {
  size_t units = 0;
  for (const auto& [key, value] : items) {
    units += UnitsOf(key, value);
  }
  return units;
}

// Gives the posted task a void function, as a closure needs; the result of Apply is not carried
// back to the UI thread.
void ApplyWrites(DOMStorageDatabase* database,
                 std::vector<DOMStorageWrite> writes) {
  database->Apply(writes);
}

}  // namespace

DOMStorageContextImpl::DOMStorageContextImpl(const base::FilePath& directory) {
  if (directory.empty()) {
    return;
  }
  database_ = std::make_unique<DOMStorageDatabase>(directory);
  // One sequence, so batches and reads never overlap and run in posting order. BLOCK_SHUTDOWN
  // makes the pool finish tasks already posted before it ends, which is what keeps the last batch.
  database_runner_ = base::ThreadPool::CreateSequencedTaskRunner(
      {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
       base::TaskShutdownBehavior::BLOCK_SHUTDOWN});
}

DOMStorageContextImpl::~DOMStorageContextImpl() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CommitPending();
  if (database_) {
    // Deleted on its own sequence, behind the batch just posted and any read still queued. Those
    // tasks hold the bare pointer, so deleting it here on the UI thread would pull it from under
    // them.
    database_runner_->DeleteSoon(FROM_HERE, std::move(database_));
  }
}

void DOMStorageContextImpl::ClearForOrigin(const url::Origin& origin,
                                           base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!origin.opaque()) {
    const std::string serialized = origin.Serialize();
    for (auto& [key, area] : areas_) {
      // Matches the lasting area and the origin's area in each window session alike, since the
      // kind is not compared.
      if (key.origin == serialized) {
        ClearArea(key, &area, std::string(), nullptr);
      }
    }
    if (database_) {
      // Written even when no area of the origin is in memory, because the store may hold items
      // nobody has opened yet.
      Write({DOMStorageWrite::Kind::kClearOrigin, serialized, {}, {}});
    }
  }
  Flush(std::move(done));
}

void DOMStorageContextImpl::ClearAll(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (auto& [key, area] : areas_) {
    ClearArea(key, &area, std::string(), nullptr);
  }
  if (database_) {
    Write({DOMStorageWrite::Kind::kClearAll, std::string(), {}, {}});
  }
  Flush(std::move(done));
}

void DOMStorageContextImpl::Flush(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CommitPending();
  if (!database_) {
    // Posted rather than run here, so that `done` comes after the caller has returned, as it does
    // when there is a database.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                             std::move(done));
    return;
  }
  // An empty task is enough: it runs after the batch posted just above it, and its reply then
  // brings `done` back to this thread.
  database_runner_->PostTaskAndReply(FROM_HERE, base::DoNothing(),
                                     std::move(done));
}

int64_t DOMStorageContextImpl::NewSessionNamespace() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The first session is 1, so 0 is left for the keys of lasting areas.
  return ++last_session_;
}

int64_t DOMStorageContextImpl::CloneSessionNamespace(int64_t session) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const int64_t copy = NewSessionNamespace();
  // Gathered apart and added afterwards, so the map does not grow while it is walked.
  std::vector<std::pair<AreaKey, Area>> copies;
  for (const auto& [key, area] : areas_) {
    if (key.kind != StorageKind::kSession || key.session != session ||
        !area.loaded) {
      continue;
    }
    AreaKey copy_key = key;
    copy_key.session = copy;
    Area copy_area;
    copy_area.loaded = true;
    copy_area.items = area.items;
    copy_area.units = area.units;
    copies.emplace_back(std::move(copy_key), std::move(copy_area));
  }
  for (auto& [key, area] : copies) {
    areas_.emplace(std::move(key), std::move(area));
  }
  return copy;
}

void DOMStorageContextImpl::DeleteSessionNamespace(int64_t session) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  std::erase_if(areas_, [session](const auto& entry) {
    return entry.first.kind == StorageKind::kSession &&
           entry.first.session == session;
  });
}

void DOMStorageContextImpl::AddObserver(const std::string& origin,
                                        int64_t session,
                                        Observer* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.push_back({origin, session, observer});
}

void DOMStorageContextImpl::RemoveObserver(Observer* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Drops every registration of the observer, however many origins or sessions it was added for.
  std::erase_if(observers_, [observer](const Registration& registration) {
    return registration.observer == observer;
  });
}

void DOMStorageContextImpl::OpenArea(const AreaKey& key, OpenCallback done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto [found, made] = areas_.try_emplace(key);
  Area& area = found->second;
  // An open area answers within this call, so a caller must be ready for `done` to run before
  // OpenArea returns.
  if (area.loaded) {
    std::move(done).Run(area.items);
    return;
  }
  area.waiting.push_back(std::move(done));
  if (!made) {
    return;  // Being read.
  }
  // With nothing to read, the area opens empty at once through the same path as a finished read,
  // which also runs the callback just queued.
  if (key.kind == StorageKind::kSession || !database_) {
    OnAreaRead(key, StorageItems());
    return;
  }
  // The read comes after every write handed over before it.
  CommitPending();
  // The bare database pointer holds because its deletion is posted to this same runner later. The
  // reply uses a weak pointer, as the context may be gone by then.
  database_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&DOMStorageDatabase::ReadOrigin,
                     base::Unretained(database_.get()), key.origin),
      base::BindOnce(&DOMStorageContextImpl::OnAreaRead,
                     weak_factory_.GetWeakPtr(), key));
}

void DOMStorageContextImpl::OnAreaRead(const AreaKey& key, StorageItems items) {
  auto found = areas_.find(key);
  // A clearing while the store read made the area empty and open already.
  if (found == areas_.end() || found->second.loaded) {
    return;
  }
  Area& area = found->second;
  // Set before the callbacks run, so one that opens the same area again is answered directly
  // instead of queued.
  area.loaded = true;
  area.units = UnitsOf(items);
  area.items = std::move(items);
  for (OpenCallback& done : std::exchange(area.waiting, {})) {
    std::move(done).Run(area.items);
  }
}

DOMStorageContextImpl::Area* DOMStorageContextImpl::OpenedArea(
    const AreaKey& key) {
  auto found = areas_.find(key);
  return found == areas_.end() || !found->second.loaded ? nullptr
                                                        : &found->second;
}

// Checks the quota before touching anything, so a refusal leaves the items, the unit count and the
// store as they were.
bool DOMStorageContextImpl::SetItem(const AreaKey& key,
                                    const std::u16string& item_key,
                                    const std::u16string& value,
                                    const std::string& url,
                                    Observer* source) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Area* area = OpenedArea(key);
  if (!area) {
    return false;
  }
  auto found = area->items.find(item_key);
  const size_t old_units =
      found == area->items.end() ? 0 : UnitsOf(item_key, found->second);
  // The replaced item is taken off before the new one is added. In an area of 10 units, changing
  // "ab" from "xyz" to "q" gives 10 - 5 + 3 = 8. The subtraction cannot wrap, since the old item
  // is part of the total.
  const size_t units = area->units - old_units + UnitsOf(item_key, value);
  if (units > blink::mojom::kStorageQuotaUnits) {
    return false;
  }
  StorageChange change;
  change.kind = key.kind;
  change.key = item_key;
  change.new_value = value;
  change.url = url;
  if (found != area->items.end()) {
    // Storing the value an item already has succeeds, but causes no write and tells no observer.
    if (found->second == value) {
      return true;
    }
    change.old_value = std::move(found->second);
    found->second = value;
  } else {
    area->items.emplace(item_key, value);
  }
  area->units = units;
  if (key.kind == StorageKind::kLocal && database_) {
    Write({DOMStorageWrite::Kind::kSet, key.origin, item_key, value});
  }
  Notify(key, change, source);
  return true;
}

void DOMStorageContextImpl::RemoveItem(const AreaKey& key,
                                       const std::u16string& item_key,
                                       const std::string& url,
                                       Observer* source) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Area* area = OpenedArea(key);
  if (!area) {
    return;
  }
  auto found = area->items.find(item_key);
  if (found == area->items.end()) {
    return;
  }
  StorageChange change;
  change.kind = key.kind;
  change.key = item_key;
  change.old_value = std::move(found->second);
  change.url = url;
  // Measured from the value moved into the change; the map's own copy has been emptied by then.
  area->units -= UnitsOf(item_key, *change.old_value);
  area->items.erase(found);
  if (key.kind == StorageKind::kLocal && database_) {
    Write({DOMStorageWrite::Kind::kRemove, key.origin, item_key, {}});
  }
  Notify(key, change, source);
}

void DOMStorageContextImpl::Clear(const AreaKey& key,
                                  const std::string& url,
                                  Observer* source) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Area* area = OpenedArea(key);
  if (!area) {
    return;
  }
  // Taken before ClearArea, which empties the items. An area that was already empty needs no
  // write.
  const bool had_items = !area->items.empty();
  ClearArea(key, area, url, source);
  // Only a lasting area may write this: the store clears by origin, so a session's clearing would
  // otherwise wipe the origin's lasting items.
  if (had_items && key.kind == StorageKind::kLocal && database_) {
    Write({DOMStorageWrite::Kind::kClearOrigin, key.origin, {}, {}});
  }
}

// The pointer goes into the area's own map, so use it before the item is next changed or removed.
const std::u16string* DOMStorageContextImpl::GetItem(
    const AreaKey& key,
    const std::u16string& item_key) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Area* area = OpenedArea(key);
  if (!area) {
    return nullptr;
  }
  auto found = area->items.find(item_key);
  return found == area->items.end() ? nullptr : &found->second;
}

void DOMStorageContextImpl::ClearArea(const AreaKey& key,
                                      Area* area,
                                      const std::string& url,
                                      Observer* source) {
  if (!area->loaded) {
    // Being read: what the store holds is gone too.
    area->loaded = true;
    // Those waiting get the empty items now; the read's late answer finds the area loaded and is
    // dropped. No change is told, since no document has seen any items of this area.
    for (OpenCallback& done : std::exchange(area->waiting, {})) {
      std::move(done).Run(area->items);
    }
    return;
  }
  if (area->items.empty()) {
    return;
  }
  area->items.clear();
  area->units = 0;
  // Key and values are left unset: the change is about the whole area, not one item.
  StorageChange change;
  change.kind = key.kind;
  change.url = url;
  Notify(key, change, source);
}

void DOMStorageContextImpl::Notify(const AreaKey& key,
                                   const StorageChange& change,
                                   Observer* source) {
  // Observers only queue what they hear: none comes or goes meanwhile.
  for (const Registration& registration : observers_) {
    // A lasting area's change reaches the origin's observers in all window sessions, a session
    // area's only those of the same session.
    if (registration.observer == source || registration.origin != key.origin ||
        (key.kind == StorageKind::kSession &&
         registration.session != key.session)) {
      continue;
    }
    registration.observer->OnAreaChanged(change);
  }
}

void DOMStorageContextImpl::Write(DOMStorageWrite write) {
  pending_writes_.push_back(std::move(write));
  if (commit_posted_) {
    return;
  }
  // One batch per turn of the UI thread's tasks.
  commit_posted_ = base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&DOMStorageContextImpl::CommitPending,
                                weak_factory_.GetWeakPtr()));
  // When the task could not be posted, no later turn would take the batch, so it is handed over
  // now.
  if (!commit_posted_) {
    CommitPending();
  }
}

void DOMStorageContextImpl::CommitPending() {
  // Reset even when called directly by Flush or OpenArea. A commit task still queued then finds
  // nothing, or takes newer writes a little early; neither changes their order.
  commit_posted_ = false;
  if (pending_writes_.empty() || !database_) {
    pending_writes_.clear();
    return;
  }
  database_runner_->PostTask(
      FROM_HERE, base::BindOnce(&ApplyWrites, base::Unretained(database_.get()),
                                std::exchange(pending_writes_, {})));
}

}  // namespace content
