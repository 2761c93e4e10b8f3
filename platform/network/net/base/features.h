#ifndef PLATFORM_NETWORK_NET_BASE_FEATURES_H_
#define PLATFORM_NETWORK_NET_BASE_FEATURES_H_

#include "platform/base/feature_list.h"

namespace net::features {

// The resolver's own DNS client instead of the system's; the system's
// resolver answers every lookup here, so it is off by default.
extern const base::Feature kAsyncDns;
// Connection racing of the newer kind, which the resolver takes part in.
extern const base::Feature kHappyEyeballsV3;

}  // namespace net::features

#endif  // PLATFORM_NETWORK_NET_BASE_FEATURES_H_
