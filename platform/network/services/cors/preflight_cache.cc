/*
 * Stores preflight answers by origin and fragment-free URL, so that a later matching request can
 * go without asking again. Both methods build the same key and take the time from the caller. An
 * entry found here still has to pass PreflightResult's own check.
 */
#include "platform/network/services/cors/preflight_cache.h"

#include <algorithm>

namespace network::cors {

PreflightCache::PreflightCache() = default;
PreflightCache::~PreflightCache() = default;

void PreflightCache::AppendEntry(const std::string& origin,
                                 const GURL& url,
                                 std::unique_ptr<PreflightResult> result,
                                 base::TimeTicks now) {
  if (origin == "null" || !result) {
    return;
  }
  // Expired answers go before the size is checked, so that they cannot push out one that still
  // stands.
  std::erase_if(entries_, [now](const auto& entry) {
    return entry.second->IsExpired(now);
  });
  entries_[Key(origin, url.GetWithoutRef().spec())] = std::move(result);
  if (entries_.size() > kMaxEntries) {
    // One insertion adds at most one entry, so dropping one restores the limit. The new answer
    // itself goes if it ends first.
    auto first_ending = std::min_element(
        entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
          return a.second->expiry() < b.second->expiry();
        });
    entries_.erase(first_ending);
  }
}

bool PreflightCache::CheckIfRequestCanSkipPreflight(
    const std::string& origin,
    const GURL& url,
    int32_t credentials_mode,
    const std::string& method,
    const net::HttpRequestHeaders& headers,
    base::TimeTicks now) {
  auto found = entries_.find(Key(origin, url.GetWithoutRef().spec()));
  if (found == entries_.end()) {
    return false;
  }
  if (found->second->IsExpired(now)) {
    entries_.erase(found);
    return false;
  }
  return found->second->EnsureAllowedRequest(credentials_mode, method, headers,
                                             now);
}

}  // namespace network::cors
