#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_

namespace net {

enum class DnsQueryType {
  UNSPECIFIED = 0,
  A = 1,
  AAAA = 2,
  TXT = 3,
  PTR = 4,
  SRV = 5,
  HTTPS = 6,
};

}  // namespace net

namespace network::mojom {

enum class SecureDnsPolicy { ALLOW = 0, DISABLE = 1, BOOTSTRAP = 2 };

// Options of one host resolution, with the service's defaults.
struct ResolveHostParameters {
  enum class Source {
    ANY = 0,
    SYSTEM = 1,
    DNS = 2,
    MULTICAST_DNS = 3,
    LOCAL_ONLY = 4
  };
  enum class CacheUsage { ALLOWED = 0, STALE_ALLOWED = 1, DISALLOWED = 2 };

  net::DnsQueryType dns_query_type = net::DnsQueryType::UNSPECIFIED;
  Source source = Source::ANY;
  CacheUsage cache_usage = CacheUsage::ALLOWED;
  SecureDnsPolicy secure_dns_policy = SecureDnsPolicy::ALLOW;
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_
