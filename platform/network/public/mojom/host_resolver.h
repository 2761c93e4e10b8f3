#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/base/ip_endpoint.h"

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
using ResolveHostParametersPtr = std::unique_ptr<ResolveHostParameters>;

// Why a resolution failed: a network error, OK when it did not.
struct ResolveErrorInfo {
  int32_t error = 0;
};

// Where one host resolution answers, once.
//
//   0 OnComplete(int32 result, ResolveErrorInfo error,
//                array<IPEndPoint>? addresses, array<string> aliases)
class ResolveHostClient {
 public:
  static constexpr const char* Name_ = "network.mojom.ResolveHostClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnCompleteId =
      mojo::HashMethodId("network.mojom.ResolveHostClient.OnComplete");

  virtual ~ResolveHostClient() = default;
  virtual void OnComplete(
      int32_t result,
      const ResolveErrorInfo& resolve_error_info,
      const std::optional<std::vector<net::IPEndPoint>>& resolved_addresses,
      const std::vector<std::string>& dns_aliases) = 0;
};

class ResolveHostClient::Proxy_ : public ResolveHostClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnComplete(
      int32_t result,
      const ResolveErrorInfo& resolve_error_info,
      const std::optional<std::vector<net::IPEndPoint>>& resolved_addresses,
      const std::vector<std::string>& dns_aliases) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class ResolveHostClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(ResolveHostClient* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ResolveHostClient* const impl_;  // Outlives the stub's bindings.
};

// A resolver of the network service, as a client process holds it: each
// call answers its own client once.
//
//   0 ResolveHost(string host, uint16 port,
//                 ResolveHostParameters? parameters,
//                 pending_remote<ResolveHostClient> client)
class HostResolver {
 public:
  static constexpr const char* Name_ = "network.mojom.HostResolver";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kResolveHostId =
      mojo::HashMethodId("network.mojom.HostResolver.ResolveHost");

  virtual ~HostResolver() = default;
  virtual void ResolveHost(const std::string& host,
                           uint16_t port,
                           ResolveHostParametersPtr parameters,
                           mojo::PendingRemote<ResolveHostClient> client) = 0;
};

class HostResolver::Proxy_ : public HostResolver {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ResolveHost(const std::string& host,
                   uint16_t port,
                   ResolveHostParametersPtr parameters,
                   mojo::PendingRemote<ResolveHostClient> client) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class HostResolver::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(HostResolver* impl) : impl_(impl) {}
  HostResolver* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  HostResolver* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_HOST_RESOLVER_H_
