#ifndef PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_CONTEXT_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_CONTEXT_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"
#include "platform/content/browser/dom_storage/dom_storage_database.h"
#include "platform/content/public/browser/dom_storage_context.h"

namespace content {

// The partition's areas: each origin's lasting one, read from the store on
// first use and kept here after, and each window session's one per origin,
// in memory only. A change is made here at once (what a document reads
// next), told to the area's other documents and, for a lasting area,
// written to the store on the store's sequence, in order, in batches; the
// writes not yet made when the context goes are made before the thread
// pool ends. Owned by its storage partition. UI thread.
class DOMStorageContextImpl : public DOMStorageContext {
 public:
  // One document's view of its origin's areas: hears the changes others
  // make to them.
  class Observer {
   public:
    virtual void OnAreaChanged(const blink::mojom::StorageChange& change) = 0;

   protected:
    virtual ~Observer() = default;
  };

  // An area: the lasting one of `origin` (`session` 0) or the one of the
  // window session `session`.
  struct AreaKey {
    blink::mojom::StorageKind kind = blink::mojom::StorageKind::kLocal;
    int64_t session = 0;
    std::string origin;
    bool operator<(const AreaKey& other) const {
      return std::tie(kind, session, origin) <
             std::tie(other.kind, other.session, other.origin);
    }
  };

  // Kept in `directory` (the partition's), or in memory when it is empty.
  explicit DOMStorageContextImpl(const base::FilePath& directory);
  DOMStorageContextImpl(const DOMStorageContextImpl&) = delete;
  DOMStorageContextImpl& operator=(const DOMStorageContextImpl&) = delete;
  ~DOMStorageContextImpl() override;

  // DOMStorageContext:
  void ClearForOrigin(const url::Origin& origin,
                      base::OnceClosure done) override;
  // Every origin's items, of every kind; `done` once they are gone.
  void ClearAll(base::OnceClosure done);
  void Flush(base::OnceClosure done) override;

  // A new window session, and its end (its areas go).
  int64_t NewSessionNamespace();
  // A new window session holding a copy of `session`'s areas as they are
  // now, as a window opened by a page of that session gets.
  int64_t CloneSessionNamespace(int64_t session);
  void DeleteSessionNamespace(int64_t session);

  // `observer` hears the changes of the lasting area of `origin` and of
  // its area in `session`, until removed; it is not owned.
  void AddObserver(const std::string& origin,
                   int64_t session,
                   Observer* observer);
  void RemoveObserver(Observer* observer);

  using OpenCallback =
      base::OnceCallback<void(const blink::mojom::StorageItems&)>;
  // The area's items once read: at once, or after the store answered.
  void OpenArea(const AreaKey& key, OpenCallback done);
  // The changes of an open area, told to its other observers (`source`,
  // which may be null, is not told) with the changing document's `url`.
  // False, and nothing changed, when the item would take the area over its
  // quota or the area is not open.
  bool SetItem(const AreaKey& key,
               const std::u16string& item_key,
               const std::u16string& value,
               const std::string& url,
               Observer* source);
  void RemoveItem(const AreaKey& key,
                  const std::u16string& item_key,
                  const std::string& url,
                  Observer* source);
  void Clear(const AreaKey& key, const std::string& url, Observer* source);
  // The value of an open area's item; null when there is none.
  const std::u16string* GetItem(const AreaKey& key,
                                const std::u16string& item_key);

  bool in_memory() const { return !database_; }
  base::WeakPtr<DOMStorageContextImpl> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  struct Area {
    bool loaded = false;
    blink::mojom::StorageItems items;
    size_t units = 0;  // Of every key and value.
    std::vector<OpenCallback> waiting;
  };
  struct Registration {
    std::string origin;
    int64_t session;
    Observer* observer;
  };

  // The open area of `key`, or null.
  Area* OpenedArea(const AreaKey& key);
  void OnAreaRead(const AreaKey& key, blink::mojom::StorageItems items);
  void Notify(const AreaKey& key,
              const blink::mojom::StorageChange& change,
              Observer* source);
  // Empties an area's items, telling its observers.
  void ClearArea(const AreaKey& key,
                 Area* area,
                 const std::string& url,
                 Observer* source);
  void Write(DOMStorageWrite write);
  // Hands the batch of writes so far to the store's sequence.
  void CommitPending();

  THREAD_CHECKER(thread_checker_);
  // Used on `database_runner_` only; deleted there after the last write.
  std::unique_ptr<DOMStorageDatabase> database_;
  scoped_refptr<base::SequencedTaskRunner> database_runner_;
  std::map<AreaKey, Area> areas_;
  std::vector<Registration> observers_;
  std::vector<DOMStorageWrite> pending_writes_;
  bool commit_posted_ = false;
  int64_t last_session_ = 0;
  base::WeakPtrFactory<DOMStorageContextImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_CONTEXT_IMPL_H_
