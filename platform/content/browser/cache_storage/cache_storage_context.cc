/*
 * Serves the CacheStorage interface to documents and clears what they stored. Each bound pipe gets
 * a host that fixes its origin and checks a request's size, then passes it to the context. The
 * context runs all store work on one background sequence, so requests and clears take effect in
 * the order they were posted, and the answers come back to the calling thread.
 */
#include "platform/content/browser/cache_storage/cache_storage_context.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/browser/cache_storage/cache_storage_store.h"
#include "platform/content/browser/dom_storage/dom_storage_host.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {
namespace {

using blink::mojom::CacheStorageOp;
using blink::mojom::CacheStorageReply;

// The most a document may put in one request: its bodies kept whole.
constexpr size_t kMaxRequestBytes = 256u * 1024 * 1024;

// One document's interface; it lives as long as the document's pipe.
class CacheStorageHost : public blink::mojom::CacheStorage {
 public:
  // The origin is fixed at binding, so a request cannot name another one. The pipe can outlive the
  // context, hence the weak pointer.
  CacheStorageHost(url::Origin origin,
                   base::WeakPtr<CacheStorageContext> context)
      : origin_(std::move(origin)), context_(std::move(context)) {}

  void Call(CacheStorageOp op,
            const std::string& cache,
            const std::string& text,
            const std::string& body,
            CallCallback callback) override {
    // The limit applies to the three strings together, 268435456 bytes in all, and a request of
    // exactly that size still passes.
    if (origin_.opaque() || !context_ ||
        cache.size() + text.size() + body.size() > kMaxRequestBytes) {
      // A refused request is still answered, with a default reply, so the caller is not left
      // waiting.
      std::move(callback).Run(CacheStorageReply());
      return;
    }
    context_->Run(origin_.Serialize(), op, cache, text, body,
                  std::move(callback));
  }

 private:
  const url::Origin origin_;
  base::WeakPtr<CacheStorageContext> context_;
};

}  // namespace

// The store is created here but then used and deleted on the runner. Its tasks may block, and
// those posted before shutdown are finished before the process ends.
CacheStorageContext::CacheStorageContext(const base::FilePath& directory)
    : store_(std::make_unique<CacheStorageStore>(directory)),
      store_runner_(base::ThreadPool::CreateSequencedTaskRunner(
          {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
           base::TaskShutdownBehavior::BLOCK_SHUTDOWN})) {}

CacheStorageContext::~CacheStorageContext() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Deletion is queued behind the tasks already posted, which hold the store by bare pointer.
  // Deleting it here directly would leave them dangling.
  store_runner_->DeleteSoon(FROM_HERE, std::move(store_));
}

void CacheStorageContext::Bind(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::CacheStorage> receiver) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The receiver owns the host, which goes when the pipe closes. A frame with an opaque storage
  // origin is bound as well, but its requests get the default reply.
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<CacheStorageHost>(DOMStorageHost::StorageOriginOf(frame),
                                         weak_factory_.GetWeakPtr()),
      std::move(receiver));
}

void CacheStorageContext::BindForOrigin(
    url::Origin origin,
    mojo::PendingReceiver<blink::mojom::CacheStorage> receiver) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<CacheStorageHost>(std::move(origin),
                                         weak_factory_.GetWeakPtr()),
      std::move(receiver));
}

void CacheStorageContext::Run(const std::string& origin,
                              CacheStorageOp op,
                              const std::string& cache,
                              const std::string& text,
                              const std::string& body,
                              blink::mojom::CacheStorage::CallCallback done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The reply is bound to the caller's callback alone, not to this context, so an answer on its
  // way does not depend on the context still existing.
  store_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&CacheStorageStore::Run, base::Unretained(store_.get()),
                     origin, op, cache, text, body),
      std::move(done));
}

void CacheStorageContext::ClearForOrigin(const url::Origin& origin,
                                         base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // An opaque origin has nothing stored, since its requests never reach the store. `done` still
  // runs through `Flush`.
  if (!origin.opaque()) {
    store_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&CacheStorageStore::DeleteOrigin,
                       base::Unretained(store_.get()), origin.Serialize()));
  }
  Flush(std::move(done));
}

void CacheStorageContext::ClearAll(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  store_runner_->PostTask(FROM_HERE,
                          base::BindOnce(&CacheStorageStore::DeleteAll,
                                         base::Unretained(store_.get())));
  Flush(std::move(done));
}

void CacheStorageContext::Flush(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The empty task reaches its turn only after everything posted before it, so `done` runs back on
  // this thread once those clears and requests have finished.
  store_runner_->PostTaskAndReply(FROM_HERE, base::DoNothing(),
                                  std::move(done));
}

}  // namespace content
