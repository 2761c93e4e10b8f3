/*
 * Keeps cookies in one vector and decides which may be set and which a request gets. An operation
 * that changes cookies takes lock_, lets the Locked helpers update cookies_ and the backend while
 * they collect the changes in a local list, then releases the lock and hands that list to Notify.
 * Setting ends in SetLocked, which also evicts; reading goes through SelectLocked, which drops
 * expired cookies and marks the chosen ones as used, so a read can change the store too. Indexes
 * into cookies_ hold only under the lock and until the next removal.
 */
#include "platform/network/net/cookies/cookie_store.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/network/net/cookies/cookie_util.h"

namespace net {
namespace {

using Reason = CookieInclusionStatus::ExclusionReason;
using Context = CookieOptions::SameSiteContext;

// An access time is written again only after this long.
constexpr base::TimeDelta kAccessTimeResolution = base::Minutes(1);

// The key cookies are counted under for eviction.
std::string DomainKey(const CanonicalCookie& cookie) {
  std::string host = cookie.domain;
  if (!host.empty() && host.front() == '.') {
    host.erase(0, 1);
  }
  // A host with no registrable domain, such as localhost or an IP literal, counts under its own
  // name; .shop.example.com and example.com both count under example.com.
  std::string registrable = cookie_util::GetRegistrableDomain(host);
  return registrable.empty() ? host : registrable;
}

// Whether a same-site rule lets the cookie be read in `context`.
Reason ReadExclusion(const CanonicalCookie& cookie, Context context) {
  // NUM_EXCLUSION_REASONS stands for no objection here and in SetExclusion. The contexts are
  // ordered, so >= SAME_SITE_LAX admits values 2 and 3; a cross-site POST navigation has value 1
  // and gets no lax cookie.
  switch (cookie.same_site) {
    case CookieSameSite::STRICT_MODE:
      return context == Context::SAME_SITE_STRICT
                 ? Reason::NUM_EXCLUSION_REASONS
                 : Reason::EXCLUDE_SAMESITE_STRICT;
    case CookieSameSite::LAX_MODE:
      return context >= Context::SAME_SITE_LAX ? Reason::NUM_EXCLUSION_REASONS
                                               : Reason::EXCLUDE_SAMESITE_LAX;
    case CookieSameSite::UNSPECIFIED:
      return context >= Context::SAME_SITE_LAX
                 ? Reason::NUM_EXCLUSION_REASONS
                 : Reason::EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX;
    case CookieSameSite::NO_RESTRICTION:
      return cookie.secure ? Reason::NUM_EXCLUSION_REASONS
                           : Reason::EXCLUDE_SAMESITE_NONE_INSECURE;
  }
  return Reason::NUM_EXCLUSION_REASONS;
}

// Whether a same-site rule lets the cookie be set in `context`.
Reason SetExclusion(const CanonicalCookie& cookie, Context context) {
  // Setting is looser than reading: a top-level navigation with an unsafe method has value 1, so
  // its response may set strict and lax cookies that ReadExclusion would have kept from the
  // request. Only CROSS_SITE reaches the switch below.
  if (context >= Context::SAME_SITE_LAX_METHOD_UNSAFE) {
    return cookie.same_site == CookieSameSite::NO_RESTRICTION && !cookie.secure
               ? Reason::EXCLUDE_SAMESITE_NONE_INSECURE
               : Reason::NUM_EXCLUSION_REASONS;
  }
  switch (cookie.same_site) {
    case CookieSameSite::STRICT_MODE:
      return Reason::EXCLUDE_SAMESITE_STRICT;
    case CookieSameSite::LAX_MODE:
      return Reason::EXCLUDE_SAMESITE_LAX;
    case CookieSameSite::UNSPECIFIED:
      return Reason::EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX;
    case CookieSameSite::NO_RESTRICTION:
      return cookie.secure ? Reason::NUM_EXCLUSION_REASONS
                           : Reason::EXCLUDE_SAMESITE_NONE_INSECURE;
  }
  return Reason::NUM_EXCLUSION_REASONS;
}

// Asks both ways because a match runs in one direction: .example.com covers a.example.com, but a
// host-only a.example.com does not cover example.com. The leading dots are dropped because the
// other side is matched as a host.
bool DomainsOverlap(const CanonicalCookie& a, const CanonicalCookie& b) {
  std::string_view a_host = a.domain;
  std::string_view b_host = b.domain;
  if (a_host.starts_with('.')) {
    a_host.remove_prefix(1);
  }
  if (b_host.starts_with('.')) {
    b_host.remove_prefix(1);
  }
  return a.IsDomainMatch(b_host) || b.IsDomainMatch(a_host);
}

// An entry matches the cookie's exact host or its registrable domain. For a cookie on
// .a.example.com both a.example.com and example.com match, while b.example.com does not.
bool IsOnDomainList(const CanonicalCookie& cookie,
                    const std::vector<std::string>& hosts) {
  std::string_view host = cookie.domain;
  if (host.starts_with('.')) {
    host.remove_prefix(1);
  }
  const std::string registrable = cookie_util::GetRegistrableDomain(host);
  for (const std::string& entry : hosts) {
    if (entry == host || (!registrable.empty() && entry == registrable)) {
      return true;
    }
  }
  return false;
}

}  // namespace

CookieStore::DeletionFilter::DeletionFilter() = default;
CookieStore::DeletionFilter::DeletionFilter(const DeletionFilter&) = default;
CookieStore::DeletionFilter::~DeletionFilter() = default;

CookieStore::CookieStore(std::unique_ptr<PersistentBackend> backend)
    : backend_(std::move(backend)) {
  if (!backend_) {
    return;
  }
  const base::Time now = base::Time::Now();
  std::vector<CanonicalCookie> loaded = backend_->Load();
  // Oldest first, so that in the loop below the later of two equivalent rows is the newer one and
  // replaces the one already kept.
  std::sort(loaded.begin(), loaded.end(),
            [](const CanonicalCookie& a, const CanonicalCookie& b) {
              return a.creation < b.creation;
            });
  base::AutoLock hold(lock_);
  for (CanonicalCookie& cookie : loaded) {
    if (cookie.IsExpired(now) || !cookie.IsCanonical()) {
      backend_->DeleteCookie(cookie);
      continue;
    }
    // A second row of the same cookie loses to the newer.
    auto same = std::find_if(
        cookies_.begin(), cookies_.end(),
        [&](const CanonicalCookie& kept) { return kept.IsEquivalent(cookie); });
    if (same != cookies_.end()) {
      cookies_.erase(same);
    }
    last_creation_ = std::max(last_creation_, cookie.creation);
    cookies_.push_back(std::move(cookie));
  }
}

CookieStore::~CookieStore() = default;

void CookieStore::SetChangeCallback(ChangeCallback callback) {
  base::AutoLock hold(lock_);
  change_callback_ = std::move(callback);
}

CookieInclusionStatus CookieStore::SetCookieFromLine(
    const GURL& url,
    std::string_view line,
    const CookieOptions& options,
    const std::optional<std::string>& partition_key) {
  CookieInclusionStatus status;
  std::unique_ptr<CanonicalCookie> cookie = CanonicalCookie::Create(
      url, line, base::Time::Now(), partition_key, &status);
  if (!cookie) {
    return status;
  }
  return SetCanonicalCookie(*cookie, url, options);
}

CookieInclusionStatus CookieStore::SetCanonicalCookie(
    const CanonicalCookie& cookie,
    const GURL& source_url,
    const CookieOptions& options) {
  std::vector<Change> changes;
  CookieInclusionStatus status;
  {
    base::AutoLock hold(lock_);
    status = SetLocked(cookie, source_url, options, &changes);
  }
  Notify(changes);
  return status;
}

// If last_creation_ is T, asking for T or anything earlier gives T + 1 microsecond, and asking for
// a later time gives that time. The result becomes the new last_creation_, so a wanted time in the
// future moves all later answers past it.
base::Time CookieStore::NextCreationTimeLocked(base::Time wanted) {
  // Creation times are unique, so the order of cookies is stable.
  if (wanted <= last_creation_) {
    wanted = last_creation_ + base::Microseconds(1);
  }
  last_creation_ = wanted;
  return wanted;
}

// Runs in two phases. The checks come first and leave the store untouched if any of them fails;
// after that it removes an equivalent cookie, inserts the new one and evicts. The cookie comes by
// value because its creation and access times are filled in here.
CookieInclusionStatus CookieStore::SetLocked(CanonicalCookie cookie,
                                             const GURL& source_url,
                                             const CookieOptions& options,
                                             std::vector<Change>* changes) {
  CookieInclusionStatus status;
  const bool secure_source = cookie_util::IsSecureCookieUrl(source_url);
  if (!source_url.is_valid() || !cookie.IsDomainMatch(source_url.host())) {
    status.AddExclusionReason(Reason::EXCLUDE_DOMAIN_MISMATCH);
  }
  if (cookie.secure && !secure_source) {
    status.AddExclusionReason(Reason::EXCLUDE_SECURE_ONLY);
  }
  if (cookie.http_only && !options.include_httponly) {
    status.AddExclusionReason(Reason::EXCLUDE_HTTP_ONLY);
  }
  const Reason same_site = SetExclusion(cookie, options.same_site_context);
  if (same_site != Reason::NUM_EXCLUSION_REASONS) {
    status.AddExclusionReason(same_site);
  }
  if (!status.IsInclude()) {
    return status;
  }
  const base::Time now = base::Time::Now();
  std::optional<size_t> equivalent;
  for (size_t i = 0; i < cookies_.size(); ++i) {
    const CanonicalCookie& existing = cookies_[i];
    // An insecure setter leaves secure cookies alone: it may not shadow
    // one of the same name on an overlapping domain and path.
    if (!secure_source && existing.secure && existing.name == cookie.name &&
        existing.partition_key == cookie.partition_key &&
        DomainsOverlap(existing, cookie) && cookie.IsOnPath(existing.path) &&
        !existing.IsExpired(now)) {
      status.AddExclusionReason(Reason::EXCLUDE_OVERWRITE_SECURE);
    }
    // Only the index is kept: nothing may be removed during the scan, as a later cookie may still
    // add a reason to refuse.
    if (existing.IsEquivalent(cookie)) {
      equivalent = i;
      if (existing.http_only && !options.include_httponly) {
        status.AddExclusionReason(Reason::EXCLUDE_OVERWRITE_HTTP_ONLY);
      }
    }
  }
  if (!status.IsInclude()) {
    return status;
  }
  // Setting an already expired cookie is how a site deletes one: the equivalent cookie goes,
  // nothing is stored, and the status still says included.
  const bool expired = cookie.IsExpired(now);
  if (equivalent) {
    const bool old_expired = cookies_[*equivalent].IsExpired(now);
    // An overwrite keeps the first creation time, as the cookie's place.
    if (!expired && !old_expired) {
      cookie.creation = cookies_[*equivalent].creation;
    }
    // Removal comes before insertion, so the backend deletes the old row before it adds the new
    // one, and listeners see OVERWRITE and then INSERTED.
    RemoveLocked(*equivalent,
                 expired || old_expired ? CookieChangeCause::EXPIRED_OVERWRITE
                                        : CookieChangeCause::OVERWRITE,
                 changes);
  }
  if (expired) {
    return status;
  }
  // A creation time taken over from the old cookie must skip this step, since
  // NextCreationTimeLocked would move it past last_creation_ and the cookie would lose its place.
  if (cookie.creation.is_null() || !equivalent) {
    cookie.creation = NextCreationTimeLocked(
        cookie.creation.is_null() ? now : cookie.creation);
  }
  if (cookie.last_access.is_null()) {
    cookie.last_access = cookie.creation;
  }
  if (backend_ && cookie.IsPersistent()) {
    backend_->AddCookie(cookie);
  }
  changes->push_back({cookie, CookieChangeCause::INSERTED});
  // The key is needed after the cookie has been moved away, so it is worked out first.
  // GarbageCollectLocked relies on the new cookie being at the back.
  const std::string key = DomainKey(cookie);
  cookies_.push_back(std::move(cookie));
  GarbageCollectLocked(key, changes);
  return status;
}

// The cookie is moved out before the erase so that the backend and the change record can still use
// it. Erasing shifts every later index down by one, so callers that remove several go from the
// highest index to the lowest. Session cookies are not reported to the backend.
void CookieStore::RemoveLocked(size_t index,
                               CookieChangeCause cause,
                               std::vector<Change>* changes) {
  CanonicalCookie cookie = std::move(cookies_[index]);
  cookies_.erase(cookies_.begin() + static_cast<ptrdiff_t>(index));
  if (backend_ && cookie.IsPersistent()) {
    backend_->DeleteCookie(cookie);
  }
  changes->push_back({std::move(cookie), cause});
}

void CookieStore::GarbageCollectLocked(const std::string& domain_key,
                                       std::vector<Change>* changes) {
  const base::Time now = base::Time::Now();
  for (size_t i = cookies_.size(); i-- > 0;) {
    if (cookies_[i].IsExpired(now)) {
      RemoveLocked(i, CookieChangeCause::EXPIRED, changes);
    }
  }
  // Least recently used first, the newest cookie last of all.
  auto evict = [&](auto in_scope, size_t keep) {
    std::vector<size_t> scope;
    // The loop stops before the last element, which SetLocked has just pushed, so this call does
    // not pick the new cookie for eviction; the + 1 below counts it all the same.
    for (size_t i = 0; i + 1 < cookies_.size(); ++i) {
      if (in_scope(cookies_[i])) {
        scope.push_back(i);
      }
    }
    const size_t total = scope.size() + 1;
    if (total <= keep) {
      return;
    }
    std::sort(scope.begin(), scope.end(), [&](size_t a, size_t b) {
      return cookies_[a].last_access < cookies_[b].last_access;
    });
    // With 181 cookies in a domain, scope holds 180 and total is 181; keep is 180 - 30 = 150, so
    // the 31 least recently used go.
    std::vector<size_t> doomed(
        scope.begin(), scope.begin() + static_cast<ptrdiff_t>(total - keep));
    // Descending order, so that a removal does not shift the indexes still to come.
    std::sort(doomed.rbegin(), doomed.rend());
    for (size_t index : doomed) {
      RemoveLocked(index, CookieChangeCause::EVICTED, changes);
    }
  };
  size_t in_domain = 0;
  for (const CanonicalCookie& cookie : cookies_) {
    in_domain += DomainKey(cookie) == domain_key;
  }
  if (in_domain > kDomainMaxCookies) {
    evict(
        [&](const CanonicalCookie& cookie) {
          return DomainKey(cookie) == domain_key;
        },
        kDomainMaxCookies - kDomainPurgeCookies);
  }
  // Counted after the domain's own eviction, which may already have made enough room. At 3301
  // cookies this brings the store down to 3000.
  if (cookies_.size() > kMaxCookies) {
    evict([](const CanonicalCookie&) { return true; },
          kMaxCookies - kPurgeCookies);
  }
}

std::vector<size_t> CookieStore::SelectLocked(
    const GURL& url,
    const CookieOptions& options,
    const std::optional<std::string>& partition_key,
    bool all_partitions,
    std::vector<std::pair<CanonicalCookie, CookieInclusionStatus>>* excluded,
    std::vector<Change>* changes) {
  const base::Time now = base::Time::Now();
  // Must come before any index is chosen, because a removal would make chosen indexes point at
  // other cookies. It also runs for an invalid url.
  for (size_t i = cookies_.size(); i-- > 0;) {
    if (cookies_[i].IsExpired(now)) {
      RemoveLocked(i, CookieChangeCause::EXPIRED, changes);
    }
  }
  std::vector<size_t> chosen;
  if (!url.is_valid()) {
    return chosen;
  }
  const bool secure_url = cookie_util::IsSecureCookieUrl(url);
  for (size_t i = 0; i < cookies_.size(); ++i) {
    const CanonicalCookie& cookie = cookies_[i];
    if (!cookie.IsDomainMatch(url.host())) {
      continue;
    }
    // Cookies without a partition key pass whatever the caller's key. A partitioned one needs an
    // equal key, so with no key given it fails unless all_partitions is set.
    if (cookie.partition_key && !all_partitions &&
        cookie.partition_key != partition_key) {
      continue;
    }
    // From here on a refusal is reported in excluded with all its reasons; cookies skipped above
    // for domain or partition are left out of it.
    CookieInclusionStatus status;
    if (!cookie.IsOnPath(url.path())) {
      status.AddExclusionReason(Reason::EXCLUDE_NOT_ON_PATH);
    }
    if (cookie.secure && !secure_url) {
      status.AddExclusionReason(Reason::EXCLUDE_SECURE_ONLY);
    }
    if (cookie.http_only && !options.include_httponly) {
      status.AddExclusionReason(Reason::EXCLUDE_HTTP_ONLY);
    }
    const Reason same_site = ReadExclusion(cookie, options.same_site_context);
    if (same_site != Reason::NUM_EXCLUSION_REASONS) {
      status.AddExclusionReason(same_site);
    }
    if (status.IsInclude()) {
      chosen.push_back(i);
    } else if (excluded) {
      excluded->emplace_back(cookie, status);
    }
  }
  std::stable_sort(chosen.begin(), chosen.end(), [&](size_t a, size_t b) {
    if (cookies_[a].path.size() != cookies_[b].path.size()) {
      return cookies_[a].path.size() > cookies_[b].path.size();
    }
    return cookies_[a].creation < cookies_[b].creation;
  });
  for (size_t index : chosen) {
    CanonicalCookie& cookie = cookies_[index];
    // Limits these backend writes to about one a minute per cookie: a read 40 seconds after
    // last_access changes nothing, one after 61 seconds stores the new time.
    if (options.update_access_time &&
        now - cookie.last_access > kAccessTimeResolution) {
      cookie.last_access = now;
      if (backend_ && cookie.IsPersistent()) {
        backend_->UpdateCookieAccessTime(cookie);
      }
    }
  }
  return chosen;
}

std::vector<CanonicalCookie> CookieStore::GetCookieList(
    const GURL& url,
    const CookieOptions& options,
    const std::optional<std::string>& partition_key,
    bool all_partitions,
    std::vector<std::pair<CanonicalCookie, CookieInclusionStatus>>* excluded) {
  std::vector<CanonicalCookie> included;
  std::vector<Change> changes;
  {
    base::AutoLock hold(lock_);
    for (size_t index : SelectLocked(url, options, partition_key,
                                     all_partitions, excluded, &changes)) {
      included.push_back(cookies_[index]);
    }
  }
  Notify(changes);
  return included;
}

std::string CookieStore::GetCookieLine(
    const GURL& url,
    const CookieOptions& options,
    const std::optional<std::string>& partition_key) {
  std::string line;
  std::vector<Change> changes;
  {
    base::AutoLock hold(lock_);
    for (size_t index :
         SelectLocked(url, options, partition_key,
                      /*all_partitions=*/false, nullptr, &changes)) {
      const CanonicalCookie& cookie = cookies_[index];
      // Must build the same text as BuildCookieLine; a change to one belongs in the other.
      if (!line.empty()) {
        line += "; ";
      }
      if (!cookie.name.empty()) {
        line += cookie.name;
        line += '=';
      }
      line += cookie.value;
    }
  }
  Notify(changes);
  return line;
}

// static
std::string CookieStore::BuildCookieLine(
    const std::vector<CanonicalCookie>& cookies) {
  std::string line;
  for (const CanonicalCookie& cookie : cookies) {
    if (!line.empty()) {
      line += "; ";
    }
    // A cookie without a name goes as its value alone.
    if (!cookie.name.empty()) {
      line += cookie.name + "=";
    }
    line += cookie.value;
  }
  return line;
}

std::vector<CanonicalCookie> CookieStore::GetAllCookies() {
  std::vector<Change> changes;
  std::vector<CanonicalCookie> all;
  {
    base::AutoLock hold(lock_);
    const base::Time now = base::Time::Now();
    for (size_t i = cookies_.size(); i-- > 0;) {
      if (cookies_[i].IsExpired(now)) {
        RemoveLocked(i, CookieChangeCause::EXPIRED, &changes);
      }
    }
    all = cookies_;
  }
  Notify(changes);
  // cookies_ is not always in creation order: an overwritten cookie keeps its old creation time
  // but is pushed at the back. Sorting works on the copy, outside the lock.
  std::sort(all.begin(), all.end(),
            [](const CanonicalCookie& a, const CanonicalCookie& b) {
              return a.creation < b.creation;
            });
  return all;
}

uint32_t CookieStore::DeleteCookies(const DeletionFilter& filter) {
  std::vector<Change> changes;
  uint32_t count = 0;
  {
    base::AutoLock hold(lock_);
    for (size_t i = cookies_.size(); i-- > 0;) {
      const CanonicalCookie& cookie = cookies_[i];
      // Each filter member can only rule a cookie out, so a cookie goes when it passes all of
      // them, and a filter with nothing set removes every cookie.
      if (filter.name && cookie.name != *filter.name) {
        continue;
      }
      if (filter.session_only && cookie.IsPersistent()) {
        continue;
      }
      if (filter.host && !cookie.IsDomainMatch(*filter.host)) {
        continue;
      }
      // An invalid url matches no cookie, so the deletion then removes nothing rather than
      // everything.
      if (filter.url &&
          (!filter.url->is_valid() ||
           !cookie.IsDomainMatch(filter.url->host()) ||
           !cookie.IsOnPath(filter.url->path()) ||
           (cookie.secure && !cookie_util::IsSecureCookieUrl(*filter.url)))) {
        continue;
      }
      if (filter.including_domains &&
          !IsOnDomainList(cookie, *filter.including_domains)) {
        continue;
      }
      if (filter.excluding_domains &&
          IsOnDomainList(cookie, *filter.excluding_domains)) {
        continue;
      }
      RemoveLocked(i, CookieChangeCause::EXPLICIT, &changes);
      ++count;
    }
  }
  // Removals went newest first; they are told oldest first.
  std::reverse(changes.begin(), changes.end());
  Notify(changes);
  return count;
}

void CookieStore::Flush(base::OnceClosure done) {
  if (!backend_) {
    std::move(done).Run();
    return;
  }
  backend_->Flush(std::move(done));
}

void CookieStore::CloseBackend() {
  if (backend_) {
    backend_->Close();
  }
}

size_t CookieStore::CountForTesting() {
  base::AutoLock hold(lock_);
  return cookies_.size();
}

// Call without lock_ held. The callback is copied under the lock and run after it is released, so
// it may call back into the store.
void CookieStore::Notify(const std::vector<Change>& changes) {
  if (changes.empty()) {
    return;
  }
  ChangeCallback callback;
  {
    base::AutoLock hold(lock_);
    callback = change_callback_;
  }
  if (!callback) {
    return;
  }
  std::vector<CookieChangeInfo> infos;
  infos.reserve(changes.size());
  for (const Change& change : changes) {
    infos.push_back(CookieChangeInfo{change.cookie, change.cause});
  }
  callback.Run(infos);
}

}  // namespace net
