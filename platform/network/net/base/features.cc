/*
 * Defines the network feature switches that the header declares extern, each pairing a name string
 * with a default of disabled, so none takes effect unless it is turned on.
 */
#include "platform/network/net/base/features.h"

namespace net::features {

const base::Feature kAsyncDns("AsyncDns", base::FEATURE_DISABLED_BY_DEFAULT);
const base::Feature kHappyEyeballsV3("HappyEyeballsV3",
                                     base::FEATURE_DISABLED_BY_DEFAULT);
const base::Feature kNetworkDataInDataDirectory(
    "NetworkDataInDataDirectory",
    base::FEATURE_DISABLED_BY_DEFAULT);
const base::Feature kTriggerNetworkDataMigration(
    "TriggerNetworkDataMigration",
    base::FEATURE_DISABLED_BY_DEFAULT);

}  // namespace net::features
