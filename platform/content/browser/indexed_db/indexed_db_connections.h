#ifndef PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONNECTIONS_H_
#define PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONNECTIONS_H_

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"

namespace content {

// Which documents hold connections open to which databases of a partition,
// and the upgrades (and deletions) that wait for them to close: an upgrade
// tells the other holders of its database, and goes on once none holds it.
// Owned by the partition's IndexedDB context. UI thread.
class IndexedDBConnections {
 public:
  // A document's side, told of the events meant for it.
  class Holder {
   public:
    virtual void OnIndexedDBEvent(blink::mojom::IndexedDB::EventKind kind,
                                  const std::string& name,
                                  uint64_t old_version,
                                  uint64_t new_version) = 0;

   protected:
    virtual ~Holder() = default;
  };

  IndexedDBConnections();
  IndexedDBConnections(const IndexedDBConnections&) = delete;
  IndexedDBConnections& operator=(const IndexedDBConnections&) = delete;
  ~IndexedDBConnections();

  // `holder` holds `connections` open to `name` of `origin` (serialized);
  // this also answers a versionchange it was told of.
  void SetHeld(Holder* holder,
               const std::string& origin,
               const std::string& name,
               uint64_t connections);
  // Tells the other holders of `name` of the change from `old_version` to
  // `new_version` (0: deletion); `done` runs once none holds it. When one
  // still holds it after all answered, `holder` hears `blocked`.
  void RequestUpgrade(Holder* holder,
                      const std::string& origin,
                      const std::string& name,
                      uint64_t old_version,
                      uint64_t new_version,
                      base::OnceClosure done);
  // `holder` goes: it holds nothing and waits for nothing.
  void Forget(Holder* holder);

 private:
  using Key = std::pair<std::string, std::string>;  // origin, name
  struct Upgrade {
    Upgrade();
    Upgrade(Upgrade&&);
    ~Upgrade();
    Holder* holder = nullptr;
    Key key;
    uint64_t old_version = 0;
    uint64_t new_version = 0;
    std::set<Holder*> unanswered;
    bool blocked = false;
    base::OnceClosure done;
  };

  bool HeldByOthers(const Key& key, Holder* holder) const;
  // Runs the upgrades that may go on, and tells those still waiting once
  // all answered.
  void Settle();

  THREAD_CHECKER(thread_checker_);
  std::map<Key, std::map<Holder*, uint64_t>> held_;
  std::list<Upgrade> upgrades_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONNECTIONS_H_
