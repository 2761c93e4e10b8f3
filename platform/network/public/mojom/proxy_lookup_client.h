/*
 * Declares the one-way interface through which a proxy lookup reports its result, with its two
 * ends. A caller uses Proxy_, which turns the call into a message on its EndpointClient; at the
 * other end Stub_ turns the message back into a call on the implementation. Neither end owns the
 * object it points to.
 */
#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_PROXY_LOOKUP_CLIENT_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_PROXY_LOOKUP_CLIENT_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"

namespace network::mojom {

// Where one proxy lookup answers, once.
//
//   0 OnProxyLookupComplete(int32 net_error, ProxyInfo? proxy_info)
class ProxyLookupClient {
 public:
  static constexpr const char* Name_ = "network.mojom.ProxyLookupClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // Hashed from the full method name at compile time; both ends must be built with the same
  // string, or Accept turns the message down.
  static constexpr uint32_t kOnProxyLookupCompleteId = mojo::HashMethodId(
      "network.mojom.ProxyLookupClient.OnProxyLookupComplete");

  virtual ~ProxyLookupClient() = default;
  virtual void OnProxyLookupComplete(
      int32_t net_error,
      const std::optional<net::ProxyInfo>& proxy_info) = 0;
};

class ProxyLookupClient::Proxy_ : public ProxyLookupClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnProxyLookupComplete(
      int32_t net_error,
      const std::optional<net::ProxyInfo>& proxy_info) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class ProxyLookupClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(ProxyLookupClient* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ProxyLookupClient* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_PROXY_LOOKUP_CLIENT_H_
