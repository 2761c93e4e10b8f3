#ifndef SRC_BROWSER_NETWORK_DATA_NAMES_H_
#define SRC_BROWSER_NETWORK_DATA_NAMES_H_

namespace vireo {

// Where a persistent partition keeps its network state, below its storage
// path: the data directory with the files named after it, and the HTTP
// cache's directory.
inline constexpr char kNetworkDataDirectory[] = "Network";
inline constexpr char kHttpCacheDirectory[] = "Cache";
inline constexpr char kCookieDatabaseName[] = "Cookies";
inline constexpr char kTrustTokenDatabaseName[] = "TrustTokens";
inline constexpr char kReportingStoreName[] = "ReportingStore";
inline constexpr char kTransportSecurityName[] = "TransportSecurity";

}  // namespace vireo

#endif  // SRC_BROWSER_NETWORK_DATA_NAMES_H_
