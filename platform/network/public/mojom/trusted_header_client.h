#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_TRUSTED_HEADER_CLIENT_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_TRUSTED_HEADER_CLIENT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/url/gurl.h"

namespace network {
struct ResourceRequest;
}  // namespace network

namespace network::mojom {

// Sees, and may change, one load's headers: the request's before they are
// sent, the response's raw head as it arrives. A result other than 0 (OK)
// fails the load with that error.
//
//   0 OnBeforeSendHeaders(headers) => (int32 result, optional headers)
//   1 OnHeadersReceived(raw headers, remote endpoint)
//       => (int32 result, optional raw headers,
//           optional preserve-fragment-on-redirect URL)
class TrustedHeaderClient {
 public:
  static constexpr const char* Name_ = "network.mojom.TrustedHeaderClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnBeforeSendHeadersId = mojo::HashMethodId(
      "network.mojom.TrustedHeaderClient.OnBeforeSendHeaders");
  static constexpr uint32_t kOnHeadersReceivedId =
      mojo::HashMethodId("network.mojom.TrustedHeaderClient.OnHeadersReceived");

  // No headers: send them unchanged.
  using OnBeforeSendHeadersCallback = base::OnceCallback<void(
      int32_t result,
      const std::optional<net::HttpRequestHeaders>& headers)>;
  // No headers: keep them; the raw form has lines ended by "\r\n".
  using OnHeadersReceivedCallback = base::OnceCallback<void(
      int32_t result,
      const std::optional<std::string>& headers,
      const std::optional<GURL>& preserve_fragment_on_redirect_url)>;

  virtual ~TrustedHeaderClient() = default;
  virtual void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                                   OnBeforeSendHeadersCallback callback) = 0;
  virtual void OnHeadersReceived(const std::string& headers,
                                 const net::IPEndPoint& remote_endpoint,
                                 OnHeadersReceivedCallback callback) = 0;
};

// Handed to a trusted loader factory: asked for a header client as each of
// its loads starts (a load whose request is not answered goes without).
//
//   0 OnLoaderCreated(int32 request id,
//                     pending_receiver<TrustedHeaderClient>)
//   1 OnLoaderForCorsPreflightCreated(request,
//                                     pending_receiver<TrustedHeaderClient>)
class TrustedURLLoaderHeaderClient {
 public:
  static constexpr const char* Name_ =
      "network.mojom.TrustedURLLoaderHeaderClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnLoaderCreatedId = mojo::HashMethodId(
      "network.mojom.TrustedURLLoaderHeaderClient.OnLoaderCreated");
  static constexpr uint32_t kOnLoaderForCorsPreflightCreatedId =
      mojo::HashMethodId(
          "network.mojom.TrustedURLLoaderHeaderClient."
          "OnLoaderForCorsPreflightCreated");

  virtual ~TrustedURLLoaderHeaderClient() = default;
  // Closing `header_client` unbound lets the load go without asking.
  virtual void OnLoaderCreated(
      int32_t request_id,
      mojo::PendingReceiver<TrustedHeaderClient> header_client) = 0;
  // The network sends a CORS preflight `request` (OPTIONS, without a
  // body) of its own; closing `header_client` unbound lets it go unasked.
  virtual void OnLoaderForCorsPreflightCreated(
      const ResourceRequest& request,
      mojo::PendingReceiver<TrustedHeaderClient> header_client) = 0;
};

class TrustedHeaderClient::Proxy_ : public TrustedHeaderClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                           OnBeforeSendHeadersCallback callback) override;
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint& remote_endpoint,
                         OnHeadersReceivedCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class TrustedHeaderClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(TrustedHeaderClient* impl) : impl_(impl) {}
  TrustedHeaderClient* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  TrustedHeaderClient* const impl_;  // Outlives the stub's bindings.
};

class TrustedURLLoaderHeaderClient::Proxy_
    : public TrustedURLLoaderHeaderClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnLoaderCreated(
      int32_t request_id,
      mojo::PendingReceiver<TrustedHeaderClient> header_client) override;
  void OnLoaderForCorsPreflightCreated(
      const ResourceRequest& request,
      mojo::PendingReceiver<TrustedHeaderClient> header_client) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class TrustedURLLoaderHeaderClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(TrustedURLLoaderHeaderClient* impl) : impl_(impl) {}
  TrustedURLLoaderHeaderClient* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  TrustedURLLoaderHeaderClient* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_TRUSTED_HEADER_CLIENT_H_
