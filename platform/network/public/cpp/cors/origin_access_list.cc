/*
 * Keeps, for each source origin, patterns of destinations to allow and to block, and answers
 * whether a URL falls under them. SetForOrigin and IsAllowed both key the map by the origin's
 * serialized text, so the two must keep using the same form. IsAllowed runs the lists through
 * Matches, which compares scheme, port and host in turn.
 */
#include "platform/network/public/cpp/cors/origin_access_list.h"

#include <algorithm>
#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"

namespace network::cors {
namespace {

// A port written in the URL counts first, then the scheme's default, and 0 is left for other
// schemes. A pattern with port 443 thus matches an https URL that names no port.
int EffectivePort(const GURL& url) {
  int port = 0;
  if (!url.port().empty() && base::StringToInt(url.port(), &port)) {
    return port;
  }
  if (url.SchemeIs("https") || url.SchemeIs("wss")) {
    return 443;
  }
  return url.SchemeIs("http") || url.SchemeIs("ws") ? 80 : 0;
}

bool Matches(const CorsOriginPattern& pattern, const GURL& url) {
  if (!url.SchemeIs(pattern.protocol)) {
    return false;
  }
  if (pattern.port != 0 && EffectivePort(url) != pattern.port) {
    return false;
  }
  const std::string host = base::ToLowerASCII(url.host());
  const std::string domain = base::ToLowerASCII(pattern.domain);
  if (host == domain) {
    return true;
  }
  // The added dot keeps labels whole: domain "b.c" covers "a.b.c" but not "xb.c". The length test
  // refuses ".b.c", which has nothing before the dot.
  return pattern.allow_subdomains && !domain.empty() &&
         host.size() > domain.size() + 1 && host.ends_with("." + domain);
}

bool AnyMatches(const std::vector<CorsOriginPattern>& patterns,
                const GURL& url) {
  return std::any_of(
      patterns.begin(), patterns.end(),
      [&](const CorsOriginPattern& pattern) { return Matches(pattern, url); });
}

}  // namespace

OriginAccessList::OriginAccessList() = default;
OriginAccessList::OriginAccessList(const OriginAccessList&) = default;
OriginAccessList& OriginAccessList::operator=(const OriginAccessList&) =
    default;
OriginAccessList::~OriginAccessList() = default;

void OriginAccessList::SetForOrigin(
    const url::Origin& source_origin,
    std::vector<CorsOriginPattern> allow_patterns,
    std::vector<CorsOriginPattern> block_patterns) {
  // Opaque origins share the text "null", so a single entry would serve them all.
  if (source_origin.opaque()) {
    return;
  }
  const std::string key = source_origin.Serialize();
  if (allow_patterns.empty() && block_patterns.empty()) {
    // Erasing, rather than storing two empty lists, lets empty() turn true again once the last
    // source is removed.
    entries_.erase(key);
    return;
  }
  entries_[key] = Entry{source_origin, std::move(allow_patterns),
                        std::move(block_patterns)};
}

bool OriginAccessList::IsAllowed(const url::Origin& source_origin,
                                 const GURL& destination) const {
  if (source_origin.opaque()) {
    return false;
  }
  auto found = entries_.find(source_origin.Serialize());
  if (found == entries_.end()) {
    return false;
  }
  return AnyMatches(found->second.allow_patterns, destination) &&
         !AnyMatches(found->second.block_patterns, destination);
}

std::vector<CorsOriginAccessPatterns>
OriginAccessList::CreateCorsOriginAccessPatternsList() const {
  std::vector<CorsOriginAccessPatterns> lists;
  for (const auto& [key, entry] : entries_) {
    lists.push_back(CorsOriginAccessPatterns{
        entry.source_origin, entry.allow_patterns, entry.block_patterns});
  }
  return lists;
}

}  // namespace network::cors
