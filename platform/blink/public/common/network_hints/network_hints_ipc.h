#ifndef PLATFORM_BLINK_PUBLIC_COMMON_NETWORK_HINTS_NETWORK_HINTS_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_NETWORK_HINTS_NETWORK_HINTS_IPC_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/url/scheme_host_port.h"

namespace blink::mojom {

// From a renderer frame to the browser, over a pipe of its own that the
// frame asks its browser-side broker for: the hosts a page expects to need.
//
//   0 PrefetchDNS(array<string> schemes, array<string> hosts,
//                 string ports)     // the hosts' ports, 16-bit each
//   1 Preconnect(SchemeHostPort url, bool allow_credentials)
class NetworkHintsHandler {
 public:
  static constexpr const char* Name_ =
      "network_hints.mojom.NetworkHintsHandler";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kPrefetchDnsId =
      mojo::HashMethodId("network_hints.mojom.NetworkHintsHandler.PrefetchDNS");
  static constexpr uint32_t kPreconnectId =
      mojo::HashMethodId("network_hints.mojom.NetworkHintsHandler.Preconnect");
  static_assert(kPrefetchDnsId != kPreconnectId);

  virtual ~NetworkHintsHandler() = default;
  virtual void PrefetchDNS(const std::vector<url::SchemeHostPort>& urls) = 0;
  virtual void Preconnect(const url::SchemeHostPort& url,
                          bool allow_credentials) = 0;
};

class NetworkHintsHandler::Proxy_ : public NetworkHintsHandler {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void PrefetchDNS(const std::vector<url::SchemeHostPort>& urls) override;
  void Preconnect(const url::SchemeHostPort& url,
                  bool allow_credentials) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class NetworkHintsHandler::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(NetworkHintsHandler* impl) : impl_(impl) {}
  NetworkHintsHandler* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  NetworkHintsHandler* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_NETWORK_HINTS_NETWORK_HINTS_IPC_H_
