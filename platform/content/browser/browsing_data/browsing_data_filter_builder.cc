/*
 * Collects origins and registrable domains and tells whether a URL falls under a removal. The
 * lists mean opposite things in the two modes: deleting matches what is listed, preserving matches
 * what is not.
 */
#include "platform/content/public/browser/browsing_data_filter_builder.h"

#include "platform/network/net/cookies/cookie_util.h"

namespace content {

// static
std::unique_ptr<BrowsingDataFilterBuilder> BrowsingDataFilterBuilder::Create(
    Mode mode,
    OriginMatchingMode matching) {
  return std::unique_ptr<BrowsingDataFilterBuilder>(
      new BrowsingDataFilterBuilder(mode, matching));
}

BrowsingDataFilterBuilder::BrowsingDataFilterBuilder(
    Mode mode,
    OriginMatchingMode matching)
    : mode_(mode), matching_(matching) {}

BrowsingDataFilterBuilder::~BrowsingDataFilterBuilder() = default;

void BrowsingDataFilterBuilder::AddOrigin(const url::Origin& origin) {
  // The set drops duplicates, while the vector keeps the origins in the order they were first
  // added.
  if (serialized_origins_.insert(origin.Serialize()).second) {
    origins_.push_back(origin);
  }
}

void BrowsingDataFilterBuilder::AddRegisterableDomain(
    const std::string& domain) {
  domains_.insert(domain);
}

bool BrowsingDataFilterBuilder::MatchesAllOriginsAndDomains() const {
  // Preserving nothing means removing everything; an empty list in delete mode matches nothing
  // instead.
  return mode_ == Mode::kPreserve && origins_.empty() && domains_.empty();
}

bool BrowsingDataFilterBuilder::MatchesUrl(const GURL& url) const {
  const url::Origin origin = url::Origin::Create(url);
  bool listed =
      !origin.opaque() && serialized_origins_.count(origin.Serialize()) > 0;
  if (!listed && !domains_.empty() && !origin.opaque()) {
    // Reduces the host first, so the entry example.com also covers a.example.com. A host with no
    // registrable domain is compared as it stands.
    const std::string registrable =
        net::cookie_util::GetRegistrableDomain(origin.host());
    listed = domains_.count(registrable.empty() ? origin.host() : registrable);
  }
  // An opaque origin never counts as listed, so its URL matches in preserve mode and not in delete
  // mode.
  return mode_ == Mode::kDelete ? listed : !listed;
}

}  // namespace content
