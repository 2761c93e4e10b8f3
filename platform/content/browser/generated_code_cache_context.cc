/*
 * Stores and looks up generated code, keyed by URL, origin, source hash and V8 tag, without doing
 * the file work on the calling thread. Fetches, writes and clears are posted to one sequenced
 * runner and run there in the order they were made, with replies coming back to the caller's
 * sequence. Tasks carry a raw pointer to the store, so a store is not deleted directly but by a
 * task posted to that same runner, behind the calls that still use it.
 */
#include "platform/content/public/browser/generated_code_cache_context.h"

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/browser/code_cache_store.h"
#include "platform/network/url/url_util.h"

namespace content {

// The store is built here, but its calls run on `runner_`. SKIP_ON_SHUTDOWN lets the thread pool
// drop tasks that have not started when the process ends, so a late write may be lost; for a cache
// that costs a later miss, not data.
GeneratedCodeCacheContext::GeneratedCodeCacheContext(
    const base::FilePath& directory)
    : directory_(directory),
      runner_(base::ThreadPool::CreateSequencedTaskRunner(
          {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
           base::TaskShutdownBehavior::SKIP_ON_SHUTDOWN})),
      store_(std::make_unique<CodeCacheStore>(directory, kDefaultMaxBytes)) {}

GeneratedCodeCacheContext::~GeneratedCodeCacheContext() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  runner_->DeleteSoon(FROM_HERE, std::move(store_));
}

void GeneratedCodeCacheContext::Initialize(const base::FilePath& directory,
                                           int64_t max_bytes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  directory_ = directory;
  // The old store goes after the work already sent to it.
  runner_->DeleteSoon(FROM_HERE, std::move(store_));
  // Tasks posted earlier have the old pointer bound and finish on the old store; calls from here
  // on bind the new one. A limit of 0 or -1 selects kDefaultMaxBytes, while 1 is taken as given.
  store_ = std::make_unique<CodeCacheStore>(
      directory, max_bytes > 0 ? max_bytes : kDefaultMaxBytes);
}

void GeneratedCodeCacheContext::Fetch(const GURL& url,
                                      const std::string& origin,
                                      const std::string& source_hash,
                                      uint32_t v8_tag,
                                      FetchCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A miss reaches `callback` as an empty string, so it looks the same as an entry stored with
  // empty data.
  runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](CodeCacheStore* store, const GURL& url, const std::string& origin,
             const std::string& source_hash, uint32_t v8_tag) {
            return store->Fetch(url, origin, source_hash, v8_tag)
                .value_or(std::string());
          },
          base::Unretained(store_.get()), url, origin, source_hash, v8_tag),
      std::move(callback));
}

void GeneratedCodeCacheContext::Write(const GURL& url,
                                      const std::string& origin,
                                      const std::string& source_hash,
                                      uint32_t v8_tag,
                                      std::string data) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // No result is reported. A Fetch() made after this call still sees its effect, because both run
  // on the same sequence.
  runner_->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](CodeCacheStore* store, const GURL& url, const std::string& origin,
             const std::string& source_hash, uint32_t v8_tag,
             const std::string& data) {
            store->Write(url, origin, source_hash, v8_tag, data);
          },
          base::Unretained(store_.get()), url, origin, source_hash, v8_tag,
          std::move(data)));
}

void GeneratedCodeCacheContext::Clear(UrlMatcher matches,
                                      base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `matches` runs on the store's sequence, so it must not touch state that belongs to the calling
  // thread. `done` runs back on the caller's sequence once the clear has finished.
  runner_->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce([](CodeCacheStore* store,
                        const UrlMatcher& matches) { store->Clear(matches); },
                     base::Unretained(store_.get()), std::move(matches)),
      std::move(done));
}

// static
bool GeneratedCodeCacheContext::IsSchemeCacheable(const GURL& url) {
  if (url.SchemeIs("file") || url.SchemeIs("http") || url.SchemeIs("https")) {
    return true;
  }
  for (const std::string& scheme : url::GetCodeCacheSchemes()) {
    if (url.SchemeIs(scheme)) {
      return true;
    }
  }
  return false;
}

}  // namespace content
