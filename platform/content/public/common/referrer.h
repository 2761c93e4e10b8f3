#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_REFERRER_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_REFERRER_H_

#include <cstdint>

#include "platform/network/url/gurl.h"

namespace network::mojom {

// The referrer policies of the engine, 0 to 8.
enum class ReferrerPolicy : int32_t {
  kAlways = 0,
  kDefault = 1,
  kNoReferrerWhenDowngrade = 2,
  kNever = 3,
  kOrigin = 4,
  kOriginWhenCrossOrigin = 5,
  kStrictOriginWhenCrossOrigin = 6,
  kSameOrigin = 7,
  kStrictOrigin = 8,
};

}  // namespace network::mojom

namespace content {

// A referrer of a navigation: a URL and the policy it was sent under.
struct Referrer {
  GURL url;
  network::mojom::ReferrerPolicy policy =
      network::mojom::ReferrerPolicy::kDefault;
};

}  // namespace content

namespace blink::mojom {

// The engine's second form of a referrer, as pages send it.
struct Referrer {
  GURL url;
  network::mojom::ReferrerPolicy policy =
      network::mojom::ReferrerPolicy::kDefault;
};

}  // namespace blink::mojom

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_REFERRER_H_
