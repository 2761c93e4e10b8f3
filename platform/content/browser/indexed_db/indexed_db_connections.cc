/*
 * Holds back a database upgrade until the other documents have closed their connections to that
 * database. `held_` records who has connections open and `upgrades_` queues the requests;
 * SetHeld(), RequestUpgrade() and Forget() each edit these and then call Settle(), which decides
 * what may go on. Holders are kept as raw pointers, so a holder must call Forget() before it is
 * destroyed.
 */
#include "platform/content/browser/indexed_db/indexed_db_connections.h"

#include <vector>

namespace content {

using EventKind = blink::mojom::IndexedDB::EventKind;

IndexedDBConnections::Upgrade::Upgrade() = default;
IndexedDBConnections::Upgrade::Upgrade(Upgrade&&) = default;
IndexedDBConnections::Upgrade::~Upgrade() = default;

IndexedDBConnections::IndexedDBConnections() = default;

IndexedDBConnections::~IndexedDBConnections() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void IndexedDBConnections::SetHeld(Holder* holder,
                                   const std::string& origin,
                                   const std::string& name,
                                   uint64_t connections) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const Key key(origin, name);
  // A zero count is not stored, and a database with no holders left loses its entry.
  // HeldByOthers() relies on this: it tests for a holder's presence and does not read the count.
  if (connections > 0) {
    held_[key][holder] = connections;
  } else if (auto found = held_.find(key); found != held_.end()) {
    found->second.erase(holder);
    if (found->second.empty()) {
      held_.erase(found);
    }
  }
  // A report counts as an answer whatever its number. If a holder with 2 connections reports 1, it
  // has answered but still holds the database, so Settle() sends `blocked`; when it later reports
  // 0, the upgrade goes on.
  for (Upgrade& upgrade : upgrades_) {
    if (upgrade.key == key) {
      upgrade.unanswered.erase(holder);
    }
  }
  Settle();
}

void IndexedDBConnections::RequestUpgrade(Holder* holder,
                                          const std::string& origin,
                                          const std::string& name,
                                          uint64_t old_version,
                                          uint64_t new_version,
                                          base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Upgrade upgrade;
  upgrade.holder = holder;
  upgrade.key = Key(origin, name);
  upgrade.old_version = old_version;
  upgrade.new_version = new_version;
  upgrade.done = std::move(done);
  std::vector<Holder*> others;
  if (auto found = held_.find(upgrade.key); found != held_.end()) {
    for (const auto& [other, connections] : found->second) {
      // The requester's own connections do not stand in the way of its upgrade.
      if (other != holder) {
        others.push_back(other);
        upgrade.unanswered.insert(other);
      }
    }
  }
  // Queued before the others are told, because a holder may call SetHeld() from inside its event
  // and that answer must find the upgrade. `others` is a separate list since such a call can also
  // change `held_`.
  upgrades_.push_back(std::move(upgrade));
  for (Holder* other : others) {
    other->OnIndexedDBEvent(EventKind::kVersionChange, name, old_version,
                            new_version);
  }
  // With no other holder, `done` runs here, before RequestUpgrade() returns.
  Settle();
}

void IndexedDBConnections::Forget(Holder* holder) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (auto it = held_.begin(); it != held_.end();) {
    it->second.erase(holder);
    it = it->second.empty() ? held_.erase(it) : std::next(it);
  }
  // The holder's own upgrades are dropped without running their `done`.
  upgrades_.remove_if(
      [holder](const Upgrade& upgrade) { return upgrade.holder == holder; });
  for (Upgrade& upgrade : upgrades_) {
    upgrade.unanswered.erase(holder);
  }
  // The holder's going may have removed the last obstacle to another document's upgrade.
  Settle();
}

bool IndexedDBConnections::HeldByOthers(const Key& key, Holder* holder) const {
  auto found = held_.find(key);
  if (found == held_.end()) {
    return false;
  }
  for (const auto& [other, connections] : found->second) {
    if (other != holder) {
      return true;
    }
  }
  return false;
}

void IndexedDBConnections::Settle() {
  std::vector<base::OnceClosure> ready;
  std::vector<Upgrade*> blocked;
  for (auto it = upgrades_.begin(); it != upgrades_.end();) {
    if (!HeldByOthers(it->key, it->holder)) {
      // The closure is moved out before the erase destroys its upgrade. It runs at the end, so
      // that a `done` which calls back into this class does not disturb this loop.
      ready.push_back(std::move(it->done));
      it = upgrades_.erase(it);
      continue;
    }
    // The flag keeps `blocked` to one event per upgrade, though Settle() runs after each change
    // and may find the upgrade still waiting many times.
    if (it->unanswered.empty() && !it->blocked) {
      it->blocked = true;
      blocked.push_back(&*it);
    }
    ++it;
  }
  // Told after the bookkeeping: a holder may answer at once.
  for (Upgrade* upgrade : blocked) {
    upgrade->holder->OnIndexedDBEvent(EventKind::kBlocked, upgrade->key.second,
                                      upgrade->old_version,
                                      upgrade->new_version);
  }
  for (base::OnceClosure& done : ready) {
    std::move(done).Run();
  }
}

}  // namespace content
