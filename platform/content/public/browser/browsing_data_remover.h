#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_REMOVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_REMOVER_H_

#include <cstdint>
#include <memory>
#include <set>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/browsing_data_filter_builder.h"

namespace content {

class BrowserContext;

// Removes what a browser context's pages and network have stored, by data
// type and filter. Cookies, the HTTP cache, and local storage and IndexedDB
// of listed origins are removed; the kinds pages here do not keep (and the
// stores of every origin that are not tracked by origin) are written to
// the platform journal. One per browser context, made on first use; lives
// on the UI thread.
class BrowsingDataRemover : public base::SupportsUserData::Data {
 public:
  // Data types, as bits of a removal mask.
  static constexpr uint64_t DATA_TYPE_FILE_SYSTEMS = 1u << 1;
  static constexpr uint64_t DATA_TYPE_INDEXED_DB = 1u << 2;
  static constexpr uint64_t DATA_TYPE_LOCAL_STORAGE = 1u << 3;
  static constexpr uint64_t DATA_TYPE_SERVICE_WORKERS = 1u << 5;
  static constexpr uint64_t DATA_TYPE_CACHE_STORAGE = 1u << 6;
  static constexpr uint64_t DATA_TYPE_COOKIES = 1u << 7;
  static constexpr uint64_t DATA_TYPE_DOWNLOADS = 1u << 8;
  static constexpr uint64_t DATA_TYPE_CACHE = 1u << 9;
  // Not a data type: open connections stay open.
  static constexpr uint64_t DATA_TYPE_AVOID_CLOSING_CONNECTIONS = 1u << 12;
  static constexpr uint64_t DATA_TYPE_BACKGROUND_FETCH = 1u << 14;
  // Origin types.
  static constexpr uint64_t ORIGIN_TYPE_UNPROTECTED_WEB = 1u << 0;
  static constexpr uint64_t ORIGIN_TYPE_PROTECTED_WEB = 1u << 1;

  class Observer {
   public:
    // `failed_data_types`: the types that could not be removed.
    virtual void OnBrowsingDataRemoverDone(uint64_t failed_data_types) = 0;

   protected:
    virtual ~Observer() = default;
  };

  static BrowsingDataRemover* ForContext(BrowserContext* context);

  explicit BrowsingDataRemover(BrowserContext* context);
  BrowsingDataRemover(const BrowsingDataRemover&) = delete;
  BrowsingDataRemover& operator=(const BrowsingDataRemover&) = delete;
  ~BrowsingDataRemover() override;

  // An observer hears of the removals it asked for while it is added.
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

  // Removes the types of `remove_mask` that the filter covers, stored in
  // [`begin`, `end`); tells `observer` once, in a later task, if it is
  // still added then.
  void RemoveWithFilterAndReply(
      base::Time begin,
      base::Time end,
      uint64_t remove_mask,
      uint64_t origin_type_mask,
      std::unique_ptr<BrowsingDataFilterBuilder> filter_builder,
      Observer* observer);

  // Test builds: the types later removals report as failed, of every
  // context.
  static void SetFailingDataTypesForTesting(uint64_t mask);

 private:
  void Done(Observer* observer, uint64_t failed);

  BrowserContext* const context_;
  std::set<Observer*> observers_;
  base::WeakPtrFactory<BrowsingDataRemover> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_REMOVER_H_
