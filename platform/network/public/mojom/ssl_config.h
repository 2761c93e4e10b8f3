#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_SSL_CONFIG_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_SSL_CONFIG_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"

namespace network::mojom {

// TLS versions as the network service numbers them.
enum class SSLVersion : int32_t {
  kTLS12 = 0,
  kTLS13 = 1,
};
inline constexpr uint32_t kSSLVersionCount = 2;

// The TLS settings of a network context.
struct SSLConfig {
  SSLVersion version_min = SSLVersion::kTLS12;
  SSLVersion version_max = SSLVersion::kTLS13;
  // Cipher suites by their 16-bit numbers.
  std::vector<uint16_t> disabled_cipher_suites;

  friend bool operator==(const SSLConfig&, const SSLConfig&) = default;
};
using SSLConfigPtr = std::unique_ptr<SSLConfig>;

// Where a network context hears of new TLS settings.
//
//   0 OnSSLConfigUpdated(SSLConfig config)
class SSLConfigClient {
 public:
  static constexpr const char* Name_ = "network.mojom.SSLConfigClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnSSLConfigUpdatedId =
      mojo::HashMethodId("network.mojom.SSLConfigClient.OnSSLConfigUpdated");

  virtual ~SSLConfigClient() = default;
  virtual void OnSSLConfigUpdated(SSLConfigPtr config) = 0;
};

class SSLConfigClient::Proxy_ : public SSLConfigClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnSSLConfigUpdated(SSLConfigPtr config) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class SSLConfigClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(SSLConfigClient* impl) : impl_(impl) {}
  SSLConfigClient* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  SSLConfigClient* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_SSL_CONFIG_H_
