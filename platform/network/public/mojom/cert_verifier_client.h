#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_CERT_VERIFIER_CLIENT_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_CERT_VERIFIER_CLIENT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/cert/cert_verify_result.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace network::mojom {

// Where a network context has its server certificates judged: told the
// network service's own verdict, it answers the code the connection acts
// on.
//
//   0 Verify(int32 default_error, CertVerifyResult default_result,
//            X509Certificate certificate, string hostname)
//       => (int32 error, CertVerifyResult result)
class CertVerifierClient {
 public:
  static constexpr const char* Name_ = "network.mojom.CertVerifierClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kVerifyId =
      mojo::HashMethodId("network.mojom.CertVerifierClient.Verify");

  using VerifyCallback =
      base::OnceCallback<void(int32_t error, const net::CertVerifyResult&)>;

  virtual ~CertVerifierClient() = default;

  virtual void Verify(int32_t default_error,
                      const net::CertVerifyResult& default_result,
                      const scoped_refptr<net::X509Certificate>& certificate,
                      const std::string& hostname,
                      VerifyCallback callback) = 0;
};

class CertVerifierClient::Proxy_ : public CertVerifierClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Verify(int32_t default_error,
              const net::CertVerifyResult& default_result,
              const scoped_refptr<net::X509Certificate>& certificate,
              const std::string& hostname,
              VerifyCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class CertVerifierClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(CertVerifierClient* impl) : impl_(impl) {}

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  CertVerifierClient* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_CERT_VERIFIER_CLIENT_H_
