/*
 * Removes the kinds of browsing data named in a bit mask, limited by a filter of origins and
 * domains, and then tells an observer. Cookies, caches and open connections report to a shared
 * barrier; each part that is not wanted counts itself off at once, so the total is the same for
 * every mask. Page storage is cleared by origin or as a whole, and what cannot be cleared that way
 * is journalled. The remover hangs on its browser context, and only observers registered with it
 * hear the end.
 */
#include "platform/content/public/browser/browsing_data_remover.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/barrier_closure.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/browser/cache_storage/cache_storage_context.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/dom_storage_context.h"
#include "platform/content/public/browser/indexed_db_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/public/mojom/cookie_manager.h"
#include "platform/network/public/mojom/network_context.h"

namespace content {
namespace {

const char kUserDataKey[] = "content.BrowsingDataRemover";

// Bits that are reported as failed when a removal asks for them. Shared by the removers of all
// contexts, and zero unless a test sets it.
uint64_t g_failing_data_types = 0;

// Writes the mode, the matching mode, then the origins and after them the domains, parted by
// spaces. A delete filter for all contexts with the one domain a.example reads "delete
// in-all-contexts a.example".
std::string Describe(const BrowsingDataFilterBuilder& filter) {
  std::string text = filter.mode() == BrowsingDataFilterBuilder::Mode::kDelete
                         ? "delete"
                         : "preserve";
  text += filter.origin_matching_mode() ==
                  BrowsingDataFilterBuilder::OriginMatchingMode::
                      kOriginInAllContexts
              ? " in-all-contexts"
              : " third-parties";
  for (const url::Origin& origin : filter.origins()) {
    text += " " + origin.Serialize();
  }
  for (const std::string& domain : filter.domains()) {
    text += " " + domain;
  }
  return text;
}

}  // namespace

// static
BrowsingDataRemover* BrowsingDataRemover::ForContext(BrowserContext* context) {
  auto* remover =
      static_cast<BrowsingDataRemover*>(context->GetUserData(kUserDataKey));
  if (!remover) {
    auto made = std::make_unique<BrowsingDataRemover>(context);
    remover = made.get();
    // The context takes ownership here, so the raw pointer taken before the move stays good as
    // long as the context keeps its user data.
    context->SetUserData(kUserDataKey, std::move(made));
  }
  return remover;
}

BrowsingDataRemover::BrowsingDataRemover(BrowserContext* context)
    : context_(context) {}

BrowsingDataRemover::~BrowsingDataRemover() = default;

// static
void BrowsingDataRemover::SetFailingDataTypesForTesting(uint64_t mask) {
  g_failing_data_types = mask;
}

void BrowsingDataRemover::AddObserver(Observer* observer) {
  observers_.insert(observer);
}

void BrowsingDataRemover::RemoveObserver(Observer* observer) {
  observers_.erase(observer);
}

void BrowsingDataRemover::RemoveWithFilterAndReply(
    base::Time /*begin*/,
    base::Time /*end*/,
    uint64_t remove_mask,
    uint64_t origin_type_mask,
    std::unique_ptr<BrowsingDataFilterBuilder> filter_builder,
    Observer* observer) {
  // Recorded before any work starts and before the filter is moved into shared ownership below.
  // The filter is dereferenced here, so callers must not pass null.
  base::PlatformJournal::Record("content.RemoveBrowsingData(" +
                                base::NumberToString(remove_mask) + ", " +
                                base::NumberToString(origin_type_mask) + ", " +
                                Describe(*filter_builder) + ")");
  // Only kinds both requested and marked can fail: a request of 6 with a failing mask of 4 reports
  // 4. The removal itself still runs for those kinds.
  const uint64_t failed = remove_mask & g_failing_data_types;
  StoragePartition* partition = context_->GetDefaultStoragePartition();
  // The cache's filter runs on the network thread, after this call.
  const std::shared_ptr<const BrowsingDataFilterBuilder> shared_filter(
      std::move(filter_builder));
  const BrowsingDataFilterBuilder& filter = *shared_filter;
  // True only for a preserve filter with empty lists. Each part below then takes its unfiltered
  // path.
  const bool everything = filter.MatchesAllOriginsAndDomains();
  // One for each part started, one for this call's own end; the observer
  // hears in a task of its own.
  base::RepeatingClosure one_done = base::BarrierClosure(
      6, base::BindOnce(
             [](base::WeakPtr<BrowsingDataRemover> remover, Observer* observer,
                uint64_t failed) {
               // Posting keeps the observer from being called inside `RemoveWithFilterAndReply`,
               // even when every part finishes at once. The weak pointer drops the notice if the
               // remover is gone by then.
               base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
                   FROM_HERE, base::BindOnce(&BrowsingDataRemover::Done,
                                             remover, observer, failed));
             },
             weak_factory_.GetWeakPtr(), observer, failed));

  if (remove_mask & DATA_TYPE_COOKIES) {
    network::mojom::CookieDeletionFilter deletion;
    std::vector<std::string> listed(filter.domains().begin(),
                                    filter.domains().end());
    for (const url::Origin& origin : filter.origins()) {
      // Cookies are matched by domain, so an origin gives only its host: shop.example on port 8443
      // is listed as shop.example, without scheme or port.
      listed.push_back(origin.host());
    }
    // When everything goes, neither list is set, so the deletion carries no domain limit.
    if (!everything) {
      if (filter.mode() == BrowsingDataFilterBuilder::Mode::kDelete) {
        deletion.including_domains = listed;
      } else {
        deletion.excluding_domains = listed;
      }
    }
    // The callback's number is dropped; the barrier only needs to know that the deletion has
    // answered.
    partition->GetCookieManagerForBrowserProcess()->DeleteCookies(
        deletion, base::BindOnce([](base::OnceClosure done,
                                    uint32_t) { std::move(done).Run(); },
                                 one_done));
  } else {
    one_done.Run();
  }

  network::mojom::NetworkContext* network = partition->GetNetworkContext();
  if (remove_mask & DATA_TYPE_CACHE) {
    net::HttpCache::UrlMatcher matcher;
    if (!everything) {
      // Binding the shared pointer keeps the filter alive for as long as a cache holds the
      // matcher. When everything goes, the matcher stays null.
      matcher = base::BindRepeating(
          [](const std::shared_ptr<const BrowsingDataFilterBuilder>& filter,
             const GURL& url) { return filter->MatchesUrl(url); },
          shared_filter);
    }
    // The scripts' code caches are caches too, cleared by the same URLs.
    partition->ClearCodeCaches(matcher, one_done);
    // So are the compression dictionaries kept from responses.
    network->ClearSharedDictionaryCache(base::Time(), base::Time::Max(),
                                        matcher, one_done);
    // The matcher is moved only at its last use; moving it earlier would hand the remaining caches
    // an empty one, which stands for no filter.
    network->ClearHttpCache(std::move(matcher), one_done);
  } else {
    // Three counts, one for each cache cleared in the other branch. With one for cookies, one for
    // connections and the last one at the end, they make up the barrier's six.
    one_done.Run();
    one_done.Run();
    one_done.Run();
  }

  // Connections opened with the removed state go too, unless kept.
  if ((remove_mask & (DATA_TYPE_COOKIES | DATA_TYPE_CACHE)) &&
      !(remove_mask & DATA_TYPE_AVOID_CLOSING_CONNECTIONS)) {
    // Removing either cookies or cache is enough to get here. Storage kinds alone leave
    // connections open.
    network->CloseAllConnections(one_done);
  } else {
    one_done.Run();
  }

  // Web Storage, IndexedDB and request caches of listed origins or of every
  // origin; of all but some, they are journalled.
  const bool by_origin =
      filter.mode() == BrowsingDataFilterBuilder::Mode::kDelete &&
      filter.domains().empty();
  for (const auto& [bit, name] :
       {std::pair{DATA_TYPE_LOCAL_STORAGE, "localStorage"},
        std::pair{DATA_TYPE_INDEXED_DB, "indexedDB"},
        std::pair{DATA_TYPE_CACHE_STORAGE, "cacheStorage"}}) {
    if (!(remove_mask & bit)) {
      continue;
    }
    if (everything) {
      if (bit == DATA_TYPE_LOCAL_STORAGE) {
        // The storage clears in this loop get a callback that does nothing, so the barrier does
        // not count them and the observer's notice does not wait for them.
        partition->GetDOMStorageContextImpl()->ClearAll(base::DoNothing());
      } else if (bit == DATA_TYPE_CACHE_STORAGE) {
        partition->GetCacheStorageContext()->ClearAll(base::DoNothing());
      } else {
        partition->GetIndexedDBContextImpl()->ClearAll(base::DoNothing());
      }
      continue;
    }
    // The stores clear by exact origin, so preserve filters and any filter with a domain stop
    // here. One origin plus one domain therefore clears neither in these stores; the request is
    // only journalled.
    if (!by_origin) {
      base::PlatformJournal::Record(
          std::string("content.RemoveBrowsingDataKind(") + name + ", " +
          Describe(filter) + ")");
      continue;
    }
    for (const url::Origin& origin : filter.origins()) {
      if (bit == DATA_TYPE_LOCAL_STORAGE) {
        partition->GetDOMStorageContext()->ClearForOrigin(origin,
                                                          base::DoNothing());
      } else if (bit == DATA_TYPE_CACHE_STORAGE) {
        partition->GetCacheStorageContext()->ClearForOrigin(origin,
                                                            base::DoNothing());
      } else {
        partition->GetIndexedDBContext()->ClearForOrigin(origin,
                                                         base::DoNothing());
      }
    }
  }
  // Kinds the pages here have none of, or that later parts remove.
  for (const auto& [bit, name] :
       {std::pair{DATA_TYPE_FILE_SYSTEMS, "fileSystems"},
        std::pair{DATA_TYPE_SERVICE_WORKERS, "serviceWorkers"},
        std::pair{DATA_TYPE_DOWNLOADS, "downloads"},
        std::pair{DATA_TYPE_BACKGROUND_FETCH, "backgroundFetch"}}) {
    // These kinds are journalled whatever the filter says, even when everything goes.
    if (remove_mask & bit) {
      base::PlatformJournal::Record(
          std::string("content.RemoveBrowsingDataKind(") + name + ", " +
          Describe(filter) + ")");
    }
  }
  // This call's own count. It keeps the barrier from completing before all parts have been
  // started: for a mask with only downloads, five counts have run by now and this is the sixth.
  one_done.Run();
}

void BrowsingDataRemover::Done(Observer* observer, uint64_t failed) {
  // The pointer is looked up before it is used, so an observer that was removed while the task
  // waited, or was never added, is not called.
  if (observers_.count(observer)) {
    observer->OnBrowsingDataRemoverDone(failed);
  }
}

}  // namespace content
