#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_FILTER_BUILDER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_FILTER_BUILDER_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {

// Which origins a removal of browsing data covers: those listed (delete
// mode) or all but those listed (preserve mode), listed by origin or by
// registrable domain. Preserve mode with nothing listed covers everything.
class BrowsingDataFilterBuilder {
 public:
  enum class Mode { kDelete, kPreserve };
  // Whether data an origin keeps as a third party of another site counts
  // as the origin's (0), or only what it keeps in every context (1).
  enum class OriginMatchingMode {
    kThirdPartiesIncluded = 0,
    kOriginInAllContexts = 1,
  };

  static std::unique_ptr<BrowsingDataFilterBuilder> Create(
      Mode mode,
      OriginMatchingMode matching = OriginMatchingMode::kThirdPartiesIncluded);

  BrowsingDataFilterBuilder(const BrowsingDataFilterBuilder&) = delete;
  BrowsingDataFilterBuilder& operator=(const BrowsingDataFilterBuilder&) =
      delete;
  ~BrowsingDataFilterBuilder();

  void AddOrigin(const url::Origin& origin);
  void AddRegisterableDomain(const std::string& domain);

  Mode mode() const { return mode_; }
  OriginMatchingMode origin_matching_mode() const { return matching_; }
  const std::vector<url::Origin>& origins() const { return origins_; }
  const std::set<std::string>& domains() const { return domains_; }
  bool MatchesAllOriginsAndDomains() const;
  // Whether the removal covers the data of `url`'s origin.
  bool MatchesUrl(const GURL& url) const;

 private:
  BrowsingDataFilterBuilder(Mode mode, OriginMatchingMode matching);

  const Mode mode_;
  const OriginMatchingMode matching_;
  std::vector<url::Origin> origins_;
  std::set<std::string> serialized_origins_;
  std::set<std::string> domains_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSING_DATA_FILTER_BUILDER_H_
