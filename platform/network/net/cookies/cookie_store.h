#ifndef PLATFORM_NETWORK_NET_COOKIES_COOKIE_STORE_H_
#define PLATFORM_NETWORK_NET_COOKIES_COOKIE_STORE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/time/time.h"
#include "platform/network/net/cookies/canonical_cookie.h"
#include "platform/network/net/cookies/cookie_change_info.h"
#include "platform/network/net/cookies/cookie_inclusion_status.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/url/gurl.h"

namespace net {

// The cookies of one network context, in memory, with an optional backend
// that keeps the persistent ones. Thread-safe: loads read and write it on
// the network thread, the cookie manager on the UI thread; `lock_` guards
// the cookies, and change callbacks run outside it on the changing thread.
class CookieStore : public base::RefCountedThreadSafe<CookieStore> {
 public:
  // Where persistent cookies are kept; called in order, on any thread.
  class PersistentBackend {
   public:
    virtual ~PersistentBackend() = default;
    // The cookies kept before; once, first.
    virtual std::vector<CanonicalCookie> Load() = 0;
    virtual void AddCookie(const CanonicalCookie& cookie) = 0;
    virtual void UpdateCookieAccessTime(const CanonicalCookie& cookie) = 0;
    virtual void DeleteCookie(const CanonicalCookie& cookie) = 0;
    // `done` runs, on the backend's own sequence, once all before is kept.
    virtual void Flush(base::OnceClosure done) = 0;
    // Commits what is left, on the thread that made the backend; later
    // changes are not kept.
    virtual void Close() = 0;
  };

  // Which cookies a deletion takes; unset members match everything.
  struct DeletionFilter {
    DeletionFilter();
    DeletionFilter(const DeletionFilter&);
    ~DeletionFilter();
    // Cookies this URL would get (any same-site rule, httpOnly too).
    std::optional<GURL> url;
    std::optional<std::string> name;
    // Cookies a request to this host would carry by their domain.
    std::optional<std::string> host;
    // Cookies whose domain, without its dot, is one of these hosts.
    std::optional<std::vector<std::string>> including_domains;
    std::optional<std::vector<std::string>> excluding_domains;
    bool session_only = false;
  };

  // The changes of one operation together, in order.
  using ChangeCallback =
      base::RepeatingCallback<void(const std::vector<CookieChangeInfo>&)>;

  // The most cookies per registrable domain and in all, and what
  // eviction brings each back to.
  static constexpr size_t kDomainMaxCookies = 180;
  static constexpr size_t kDomainPurgeCookies = 30;
  static constexpr size_t kMaxCookies = 3300;
  static constexpr size_t kPurgeCookies = 300;

  // Loads `backend`'s cookies (may be null: in memory only).
  explicit CookieStore(std::unique_ptr<PersistentBackend> backend);
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  // Hears every later change.
  void SetChangeCallback(ChangeCallback callback);

  // Stores the cookie of `line`, received from `url`.
  CookieInclusionStatus SetCookieFromLine(
      const GURL& url,
      std::string_view line,
      const CookieOptions& options,
      const std::optional<std::string>& partition_key);
  CookieInclusionStatus SetCanonicalCookie(const CanonicalCookie& cookie,
                                           const GURL& source_url,
                                           const CookieOptions& options);

  // What a request to `url` carries, best first (longer paths, then
  // older), and, when asked, what it does not with the reasons.
  // `partition_key` empty: no partitioned cookie; `all_partitions`: all.
  std::vector<CanonicalCookie> GetCookieList(
      const GURL& url,
      const CookieOptions& options,
      const std::optional<std::string>& partition_key,
      bool all_partitions,
      std::vector<std::pair<CanonicalCookie, CookieInclusionStatus>>* excluded =
          nullptr);
  // The Cookie header's value of that list; empty when there is none.
  static std::string BuildCookieLine(
      const std::vector<CanonicalCookie>& cookies);
  // The same as `BuildCookieLine` of `GetCookieList`, without copying the
  // cookies: what each load asks.
  std::string GetCookieLine(const GURL& url,
                            const CookieOptions& options,
                            const std::optional<std::string>& partition_key);
  // Every cookie, oldest first.
  std::vector<CanonicalCookie> GetAllCookies();
  // How many went.
  uint32_t DeleteCookies(const DeletionFilter& filter);
  void Flush(base::OnceClosure done);
  // Keeps what the backend has not kept yet; from the thread that made
  // the store, as its context goes.
  void CloseBackend();

  size_t CountForTesting();

 private:
  friend class base::RefCountedThreadSafe<CookieStore>;
  ~CookieStore();

  struct Change {
    CanonicalCookie cookie;
    CookieChangeCause cause;
  };

  // Under `lock_`.
  CookieInclusionStatus SetLocked(CanonicalCookie cookie,
                                  const GURL& source_url,
                                  const CookieOptions& options,
                                  std::vector<Change>* changes);
  void RemoveLocked(size_t index,
                    CookieChangeCause cause,
                    std::vector<Change>* changes);
  void GarbageCollectLocked(const std::string& domain_key,
                            std::vector<Change>* changes);
  // The indexes of the cookies a request to `url` carries, in their
  // order, marked as used; expired ones go into `changes`.
  std::vector<size_t> SelectLocked(
      const GURL& url,
      const CookieOptions& options,
      const std::optional<std::string>& partition_key,
      bool all_partitions,
      std::vector<std::pair<CanonicalCookie, CookieInclusionStatus>>* excluded,
      std::vector<Change>* changes);
  base::Time NextCreationTimeLocked(base::Time wanted);

  void Notify(const std::vector<Change>& changes);

  base::Lock lock_;
  // Guarded by `lock_`:
  std::vector<CanonicalCookie> cookies_;
  ChangeCallback change_callback_;
  base::Time last_creation_;
  const std::unique_ptr<PersistentBackend> backend_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_COOKIE_STORE_H_
