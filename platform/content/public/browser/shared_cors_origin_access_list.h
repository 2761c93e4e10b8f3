#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_CORS_ORIGIN_ACCESS_LIST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_CORS_ORIGIN_ACCESS_LIST_H_

#include <utility>
#include <vector>

#include "platform/network/public/cpp/cors/origin_access_list.h"
#include "platform/network/url/origin.h"

namespace content {

// The cross-origin access list of one browser context: the network
// contexts made for it from then on start with its patterns. Lives on the
// UI thread.
class SharedCorsOriginAccessList {
 public:
  SharedCorsOriginAccessList() = default;
  SharedCorsOriginAccessList(const SharedCorsOriginAccessList&) = delete;
  SharedCorsOriginAccessList& operator=(const SharedCorsOriginAccessList&) =
      delete;

  // Replaces what `source_origin` had; empty lists remove it.
  void SetForOrigin(const url::Origin& source_origin,
                    std::vector<network::CorsOriginPattern> allow_patterns,
                    std::vector<network::CorsOriginPattern> block_patterns) {
    list_.SetForOrigin(source_origin, std::move(allow_patterns),
                       std::move(block_patterns));
  }
  const network::cors::OriginAccessList& GetOriginAccessList() const {
    return list_;
  }

 private:
  network::cors::OriginAccessList list_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SHARED_CORS_ORIGIN_ACCESS_LIST_H_
