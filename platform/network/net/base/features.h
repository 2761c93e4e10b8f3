#ifndef PLATFORM_NETWORK_NET_BASE_FEATURES_H_
#define PLATFORM_NETWORK_NET_BASE_FEATURES_H_

#include "platform/base/feature_list.h"

namespace net::features {

// The resolver's own DNS client instead of the system's; the system's
// resolver answers every lookup here, so it is off by default.
extern const base::Feature kAsyncDns;
// Connection racing of the newer kind, which the resolver takes part in.
extern const base::Feature kHappyEyeballsV3;
// Whether a persistent context's network files belong in its data folder
// when no setting of the embedder says otherwise.
extern const base::Feature kNetworkDataInDataDirectory;
// Moves a persistent context's network files into its data folder whatever
// the embedder's setting.
extern const base::Feature kTriggerNetworkDataMigration;

}  // namespace net::features

#endif  // PLATFORM_NETWORK_NET_BASE_FEATURES_H_
