#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_NETWORK_SERVICE_OBSERVER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_NETWORK_SERVICE_OBSERVER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/unguessable_token.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/ssl/ssl_info.h"
#include "platform/network/url/gurl.h"

namespace network::mojom {

// Where a load has got to, for the loading state of its window.
struct LoadInfo {
  std::string host;
  // The engine's load state number (0 idle ... 13 reading the response).
  int32_t load_state = 0;
  std::u16string state_param;
  uint64_t upload_position = 0;
  uint64_t upload_size = 0;
};

// Answers one authentication challenge, once; closing the pipe unanswered
// means no credentials.
//
//   0 OnAuthCredentials(optional credentials)
class AuthChallengeResponder {
 public:
  static constexpr const char* Name_ = "network.mojom.AuthChallengeResponder";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnAuthCredentialsId = mojo::HashMethodId(
      "network.mojom.AuthChallengeResponder.OnAuthCredentials");

  virtual ~AuthChallengeResponder() = default;
  // None: the load goes on without, and its 401 or 407 is the response.
  virtual void OnAuthCredentials(
      const std::optional<net::AuthCredentials>& credentials) = 0;
};

// Answers one client-certificate request, once; closing the pipe
// unanswered cancels the load.
//
//   0 ContinueWithCertificate(certificate, provider name, algorithm
//                             preferences, private key as PKCS #8 DER)
//   1 ContinueWithoutCertificate()
//   2 CancelRequest()
class ClientCertificateResponder {
 public:
  static constexpr const char* Name_ =
      "network.mojom.ClientCertificateResponder";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kContinueWithCertificateId = mojo::HashMethodId(
      "network.mojom.ClientCertificateResponder.ContinueWithCertificate");
  static constexpr uint32_t kContinueWithoutCertificateId = mojo::HashMethodId(
      "network.mojom.ClientCertificateResponder.ContinueWithoutCertificate");
  static constexpr uint32_t kCancelRequestId = mojo::HashMethodId(
      "network.mojom.ClientCertificateResponder.CancelRequest");

  virtual ~ClientCertificateResponder() = default;
  virtual void ContinueWithCertificate(
      scoped_refptr<net::X509Certificate> certificate,
      const std::string& provider_name,
      const std::vector<uint16_t>& algorithm_preferences,
      const std::vector<uint8_t>& private_key) = 0;
  virtual void ContinueWithoutCertificate() = 0;
  virtual void CancelRequest() = 0;
};

// Answers, in the process that made a loader factory, the questions its
// loads raise. Every method has a default that declines (the callback gets
// the error back, a responder is closed unanswered), so an implementation
// overrides only what it answers.
//
//   0 OnSSLCertificateError(url, net error, SSL info, fatal) => (net error)
//   1 OnCertificateRequested(optional window id, cert request info,
//                            pending_remote<ClientCertificateResponder>)
//   2 OnAuthRequired(optional window id, request id, url, first attempt,
//                    challenge info, response headers,
//                    pending_remote<AuthChallengeResponder>)
//   3 OnClearSiteData(url, header value, load flags) => ()
//   4 OnLoadingStateUpdate(load info) => ()
//   5 OnSharedStorageHeaderReceived(request origin, header value) => ()
//   6 Clone(pending_receiver<URLLoaderNetworkServiceObserver>)
class URLLoaderNetworkServiceObserver {
 public:
  static constexpr const char* Name_ =
      "network.mojom.URLLoaderNetworkServiceObserver";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

#define VIREO_OBSERVER_METHOD_ID(method) \
  mojo::HashMethodId("network.mojom.URLLoaderNetworkServiceObserver." method)
  static constexpr uint32_t kOnSSLCertificateErrorId =
      VIREO_OBSERVER_METHOD_ID("OnSSLCertificateError");
  static constexpr uint32_t kOnCertificateRequestedId =
      VIREO_OBSERVER_METHOD_ID("OnCertificateRequested");
  static constexpr uint32_t kOnAuthRequiredId =
      VIREO_OBSERVER_METHOD_ID("OnAuthRequired");
  static constexpr uint32_t kOnClearSiteDataId =
      VIREO_OBSERVER_METHOD_ID("OnClearSiteData");
  static constexpr uint32_t kOnLoadingStateUpdateId =
      VIREO_OBSERVER_METHOD_ID("OnLoadingStateUpdate");
  static constexpr uint32_t kOnSharedStorageHeaderReceivedId =
      VIREO_OBSERVER_METHOD_ID("OnSharedStorageHeaderReceived");
  static constexpr uint32_t kCloneId = VIREO_OBSERVER_METHOD_ID("Clone");
#undef VIREO_OBSERVER_METHOD_ID

  // `net_error`: 0 (OK) goes on despite the error, anything else fails the
  // load with it.
  using OnSSLCertificateErrorCallback = base::OnceCallback<void(int net_error)>;
  using OnClearSiteDataCallback = base::OnceClosure;
  using OnLoadingStateUpdateCallback = base::OnceClosure;
  using OnSharedStorageHeaderReceivedCallback = base::OnceClosure;

  virtual ~URLLoaderNetworkServiceObserver() = default;

  virtual void OnSSLCertificateError(const GURL& url,
                                     int net_error,
                                     const net::SSLInfo& ssl_info,
                                     bool fatal,
                                     OnSSLCertificateErrorCallback response);
  virtual void OnCertificateRequested(
      const std::optional<base::UnguessableToken>& window_id,
      const net::SSLCertRequestInfo& cert_info,
      mojo::PendingRemote<ClientCertificateResponder> cert_responder);
  virtual void OnAuthRequired(
      const std::optional<base::UnguessableToken>& window_id,
      int32_t request_id,
      const GURL& url,
      bool first_auth_attempt,
      const net::AuthChallengeInfo& auth_info,
      const scoped_refptr<net::HttpResponseHeaders>& head_headers,
      mojo::PendingRemote<AuthChallengeResponder> auth_challenge_responder);
  virtual void OnClearSiteData(const GURL& url,
                               const std::string& header_value,
                               int32_t load_flags,
                               OnClearSiteDataCallback callback);
  virtual void OnLoadingStateUpdate(const LoadInfo& info,
                                    OnLoadingStateUpdateCallback callback);
  virtual void OnSharedStorageHeaderReceived(
      const std::string& request_origin,
      const std::string& header_value,
      OnSharedStorageHeaderReceivedCallback callback);
  virtual void Clone(
      mojo::PendingReceiver<URLLoaderNetworkServiceObserver> listener);
};

// A second observer over a pipe of its own, asked of `observer` (left
// valid and unbound) with `Clone`; invalid when `observer` is.
mojo::PendingRemote<URLLoaderNetworkServiceObserver> CloneObserver(
    mojo::PendingRemote<URLLoaderNetworkServiceObserver>* observer);

class AuthChallengeResponder::Proxy_ : public AuthChallengeResponder {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnAuthCredentials(
      const std::optional<net::AuthCredentials>& credentials) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class AuthChallengeResponder::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(AuthChallengeResponder* impl) : impl_(impl) {}
  AuthChallengeResponder* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  AuthChallengeResponder* const impl_;  // Outlives the stub's bindings.
};

class ClientCertificateResponder::Proxy_ : public ClientCertificateResponder {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ContinueWithCertificate(
      scoped_refptr<net::X509Certificate> certificate,
      const std::string& provider_name,
      const std::vector<uint16_t>& algorithm_preferences,
      const std::vector<uint8_t>& private_key) override;
  void ContinueWithoutCertificate() override;
  void CancelRequest() override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class ClientCertificateResponder::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(ClientCertificateResponder* impl) : impl_(impl) {}
  ClientCertificateResponder* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ClientCertificateResponder* const impl_;  // Outlives the stub's bindings.
};

class URLLoaderNetworkServiceObserver::Proxy_
    : public URLLoaderNetworkServiceObserver {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnSSLCertificateError(const GURL& url,
                             int net_error,
                             const net::SSLInfo& ssl_info,
                             bool fatal,
                             OnSSLCertificateErrorCallback response) override;
  void OnCertificateRequested(
      const std::optional<base::UnguessableToken>& window_id,
      const net::SSLCertRequestInfo& cert_info,
      mojo::PendingRemote<ClientCertificateResponder> cert_responder) override;
  void OnAuthRequired(
      const std::optional<base::UnguessableToken>& window_id,
      int32_t request_id,
      const GURL& url,
      bool first_auth_attempt,
      const net::AuthChallengeInfo& auth_info,
      const scoped_refptr<net::HttpResponseHeaders>& headers,
      mojo::PendingRemote<AuthChallengeResponder> responder) override;
  void OnClearSiteData(const GURL& url,
                       const std::string& header_value,
                       int32_t load_flags,
                       OnClearSiteDataCallback callback) override;
  void OnLoadingStateUpdate(const LoadInfo& info,
                            OnLoadingStateUpdateCallback callback) override;
  void OnSharedStorageHeaderReceived(
      const std::string& request_origin,
      const std::string& header_value,
      OnSharedStorageHeaderReceivedCallback callback) override;
  void Clone(
      mojo::PendingReceiver<URLLoaderNetworkServiceObserver> listener) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class URLLoaderNetworkServiceObserver::Stub_
    : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(URLLoaderNetworkServiceObserver* impl) : impl_(impl) {}
  URLLoaderNetworkServiceObserver* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  URLLoaderNetworkServiceObserver* const impl_;  // Outlives the bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_NETWORK_SERVICE_OBSERVER_H_
