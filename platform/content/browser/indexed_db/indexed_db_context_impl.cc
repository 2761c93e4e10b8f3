/*
 * Moves database work off the calling thread: each operation is posted to the store's sequence,
 * and results come back as replies on the caller's sequence. The tasks hold a raw store pointer,
 * which stays good because the destructor sends the store to the same runner for deletion. Commits
 * and deletions report no outcome; a caller that needs to know they have run calls Flush() after
 * them.
 */
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"

namespace content {

// BLOCK_SHUTDOWN makes the thread pool finish the tasks already posted before it shuts down; with
// a skipping behavior, queued commits could be lost. MayBlock is declared because the tasks may
// wait on files.
IndexedDBContextImpl::IndexedDBContextImpl(const base::FilePath& directory)
    : store_(std::make_unique<IndexedDBStore>(directory)),
      store_runner_(base::ThreadPool::CreateSequencedTaskRunner(
          {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
           base::TaskShutdownBehavior::BLOCK_SHUTDOWN})) {}

IndexedDBContextImpl::~IndexedDBContextImpl() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Runs behind every task posted so far. Replies are not tied to this object and may arrive after
  // it has gone, so a callback must not assume the context still exists.
  store_runner_->DeleteSoon(FROM_HERE, std::move(store_));
}

void IndexedDBContextImpl::ClearForOrigin(const url::Origin& origin,
                                          base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Opaque origins all serialize to "null", so that text names no particular origin and nothing is
  // deleted for it. `done` still runs, through Flush().
  if (!origin.opaque()) {
    store_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&IndexedDBStore::DeleteOrigin,
                       base::Unretained(store_.get()), origin.Serialize()));
  }
  // Posted behind the deletion, so `done` runs only after it has finished.
  Flush(std::move(done));
}

void IndexedDBContextImpl::ClearAll(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  store_runner_->PostTask(FROM_HERE,
                          base::BindOnce(&IndexedDBStore::DeleteAll,
                                         base::Unretained(store_.get())));
  Flush(std::move(done));
}

void IndexedDBContextImpl::Flush(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The task does nothing: on a sequence its turn comes once all earlier tasks have ended, and
  // that is what the reply reports. Work posted after this call is not waited for.
  store_runner_->PostTaskAndReply(FROM_HERE, base::DoNothing(),
                                  std::move(done));
}

void IndexedDBContextImpl::Read(const std::string& origin,
                                const std::string& name,
                                ReadCallback done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The strings are copied into the task, so the caller's references need to last only for this
  // call.
  store_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&IndexedDBStore::Read, base::Unretained(store_.get()),
                     origin, name),
      std::move(done));
}

void IndexedDBContextImpl::Commit(
    const std::string& origin,
    const std::string& name,
    uint64_t base_version,
    uint64_t version,
    std::string schema,
    std::vector<blink::mojom::IndexedDBWrite> writes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `schema` and `writes` are moved along instead of copied, as they may be large. A Read() made
  // after this call runs after the commit.
  store_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](IndexedDBStore* store, std::string origin, std::string name,
             uint64_t base_version, uint64_t version, std::string schema,
             std::vector<blink::mojom::IndexedDBWrite> writes) {
            store->Commit(origin, name, base_version, version, schema, writes);
          },
          base::Unretained(store_.get()), origin, name, base_version, version,
          std::move(schema), std::move(writes)));
}

void IndexedDBContextImpl::Delete(const std::string& origin,
                                  const std::string& name) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `connections_` is not consulted. A caller that must wait for other documents to close the
  // database first calls RequestUpgrade() there with a new version of 0, and deletes from its
  // `done`.
  store_runner_->PostTask(
      FROM_HERE, base::BindOnce(&IndexedDBStore::Delete,
                                base::Unretained(store_.get()), origin, name));
}

void IndexedDBContextImpl::List(const std::string& origin, ListCallback done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The list reflects the commits and deletions posted before this call, and none posted after it.
  store_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&IndexedDBStore::List, base::Unretained(store_.get()),
                     origin),
      std::move(done));
}

}  // namespace content
