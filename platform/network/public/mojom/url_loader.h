#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/base/unguessable_token.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/ssl/ssl_info.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/mojom/cors.h"
#include "platform/network/public/mojom/trusted_header_client.h"
#include "platform/network/public/mojom/url_loader_network_service_observer.h"
#include "platform/network/url/gurl.h"

namespace net {

// Where a redirect leads and what the request becomes there.
struct RedirectInfo {
  int status_code = -1;
  std::string new_method;
  GURL new_url;
  GURL new_site_for_cookies;
  std::string new_referrer;
  int32_t new_referrer_policy = 0;
};

}  // namespace net

namespace network {

// The engine's request priorities.
inline constexpr int32_t kRequestPriorityIdle = 0;
inline constexpr int32_t kRequestPriorityLowest = 1;
inline constexpr int32_t kRequestPriorityHighest = 5;

// The fetch modes and credentials modes, numbered as the engine numbers
// them; destinations are numbered likewise, 0 being the empty one.
inline constexpr int32_t kRequestModeSameOrigin = 0;
inline constexpr int32_t kRequestModeNoCors = 1;
inline constexpr int32_t kRequestModeCors = 2;
inline constexpr int32_t kCredentialsModeOmit = 0;
inline constexpr int32_t kCredentialsModeSameOrigin = 1;
inline constexpr int32_t kCredentialsModeInclude = 2;

// One request as a loader factory receives it. Copies share the body.
struct ResourceRequest {
  // What only a trusted factory takes from a request.
  struct TrustedParams {
    TrustedParams();
    // A copy gets a clone of the observer (over a pipe of its own).
    TrustedParams(const TrustedParams& other);
    TrustedParams& operator=(const TrustedParams& other);
    TrustedParams(TrustedParams&&);
    TrustedParams& operator=(TrustedParams&&);
    ~TrustedParams();

    // Asked this load's questions instead of the factory's observer;
    // invalid: the factory's.
    mojo::PendingRemote<mojom::URLLoaderNetworkServiceObserver>
        url_loader_network_observer;
    bool has_user_activation = false;
    // Whether the head carries the response's header lines as received.
    bool report_raw_headers = false;
  };

  ResourceRequest();
  ResourceRequest(const ResourceRequest&);
  ResourceRequest& operator=(const ResourceRequest&);
  ~ResourceRequest();

  std::string method = "GET";
  GURL url;
  net::HttpRequestHeaders headers;
  net::HttpRequestHeaders cors_exempt_headers;
  GURL referrer;
  int32_t referrer_policy = 0;
  GURL site_for_cookies;
  // The serialised origin that started the request; empty for none.
  std::string request_initiator;
  int32_t priority = kRequestPriorityLowest;
  bool priority_incremental = false;
  int32_t mode = kRequestModeNoCors;
  int32_t destination = 0;
  int32_t credentials_mode = kCredentialsModeInclude;
  // The URLs a restarted request went through, the newest last.
  std::vector<GURL> navigation_redirect_chain;
  int32_t load_flags = 0;
  // Whether the client hears `OnUploadProgress`.
  bool enable_upload_progress = false;
  // Every kind crosses pipes: a data-pipe getter as a clone, a chunked one
  // taken by whoever sends the request.
  scoped_refptr<ResourceRequestBody> request_body;
  // Present only for requests to trusted factories; an untrusted factory
  // fails a request that brings them.
  std::optional<TrustedParams> trusted_params;
};

namespace mojom {

// The head of a response: status line and headers, and what they say of
// the body.
struct URLResponseHead {
  scoped_refptr<net::HttpResponseHeaders> headers;
  std::string mime_type;
  std::string charset;
  // -1 when the response does not say.
  int64_t content_length = -1;
  // Whether `mime_type` was guessed from the body's first bytes.
  bool did_mime_sniff = false;
  // Where the response came from (the proxy's address when one was used).
  net::IPEndPoint remote_endpoint;
  // The head as it came over the wire ("HTTP/1.1 200 OK\r\n...\r\n\r\n"),
  // only for trusted factories' loads.
  std::string raw_response_headers;
  // The server's certificate chain and its status, for https responses.
  std::optional<net::SSLInfo> ssl_info;
  // Answered from the HTTP cache (also after the server said the stored
  // response still holds).
  bool served_from_cache = false;
  // What a page may see of it; another origin's response the CORS checks
  // let through is kCors, and shows the safelisted headers and these
  // lower-cased names ("*" among them stands for a header of that name).
  FetchResponseType response_type = FetchResponseType::kBasic;
  std::vector<std::string> cors_exposed_header_names;
};
using URLResponseHeadPtr = std::unique_ptr<URLResponseHead>;

// How a load ended: a network error code (0 for success) and the sizes.
struct URLLoaderCompletionStatus {
  URLLoaderCompletionStatus() = default;
  explicit URLLoaderCompletionStatus(int error) : error_code(error) {}

  int error_code = 0;
  int64_t encoded_data_length = 0;
  int64_t encoded_body_length = 0;
  int64_t decoded_body_length = 0;
  base::TimeTicks completion_time;
  // Why the CORS checks refused the load (its error is ERR_FAILED).
  std::optional<CorsErrorStatus> cors_error_status;
};

// The requester's side of one load. Every call arrives as a task of its
// own on the requester's sequence; a load ends with exactly one
// `OnComplete`, or with the loader's pipe closing unanswered.
//
//   0 OnReceiveResponse(head, handle<data_pipe_consumer> body)
//   1 OnReceiveRedirect(redirect info, head)
//   2 OnComplete(status)
//   3 OnUploadProgress(int64 current position, int64 total size) => ()
class URLLoaderClient {
 public:
  static constexpr const char* Name_ = "network.mojom.URLLoaderClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnReceiveResponseId =
      mojo::HashMethodId("network.mojom.URLLoaderClient.OnReceiveResponse");
  static constexpr uint32_t kOnReceiveRedirectId =
      mojo::HashMethodId("network.mojom.URLLoaderClient.OnReceiveRedirect");
  static constexpr uint32_t kOnCompleteId =
      mojo::HashMethodId("network.mojom.URLLoaderClient.OnComplete");
  static constexpr uint32_t kOnUploadProgressId =
      mojo::HashMethodId("network.mojom.URLLoaderClient.OnUploadProgress");

  using OnUploadProgressCallback = base::OnceClosure;

  virtual ~URLLoaderClient() = default;
  // `body` carries the response body and closes after its last byte.
  virtual void OnReceiveResponse(URLResponseHeadPtr head,
                                 mojo::ScopedDataPipeConsumerHandle body) = 0;
  // The load waits until the loader is told to follow the redirect.
  virtual void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                                 URLResponseHeadPtr head) = 0;
  virtual void OnComplete(const URLLoaderCompletionStatus& status) = 0;
  // Only for requests that ask for it; the next report waits for `ack`.
  // The default acknowledges at once.
  virtual void OnUploadProgress(int64_t current_position,
                                int64_t total_size,
                                OnUploadProgressCallback ack);
};

// One running load; closing its pipe cancels the load.
//
//   0 FollowRedirect(removed headers, modified headers, modified
//                    CORS-exempt headers, new URL or none)
//   1 SetPriority(int32 priority, int32 intra priority)
//   2 PauseReadingBodyFromNet()
//   3 ResumeReadingBodyFromNet()
class URLLoader {
 public:
  static constexpr const char* Name_ = "network.mojom.URLLoader";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kFollowRedirectId =
      mojo::HashMethodId("network.mojom.URLLoader.FollowRedirect");
  static constexpr uint32_t kSetPriorityId =
      mojo::HashMethodId("network.mojom.URLLoader.SetPriority");
  static constexpr uint32_t kPauseReadingBodyFromNetId =
      mojo::HashMethodId("network.mojom.URLLoader.PauseReadingBodyFromNet");
  static constexpr uint32_t kResumeReadingBodyFromNetId =
      mojo::HashMethodId("network.mojom.URLLoader.ResumeReadingBodyFromNet");

  virtual ~URLLoader() = default;
  virtual void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& new_url) = 0;
  virtual void SetPriority(int32_t priority, int32_t intra_priority) = 0;
  // Stops taking the body off the connection until resumed (what was
  // taken still comes); a loader without a connection ignores both.
  virtual void PauseReadingBodyFromNet() {}
  virtual void ResumeReadingBodyFromNet() {}
};

// Starts loads, each over a loader pipe and a client pipe of its own.
//
//   0 CreateLoaderAndStart(pending_receiver<URLLoader>, int32 request id,
//                          uint32 options, request,
//                          pending_remote<URLLoaderClient>,
//                          int32 traffic annotation)
//   1 Clone(pending_receiver<URLLoaderFactory>)
class URLLoaderFactory {
 public:
  static constexpr const char* Name_ = "network.mojom.URLLoaderFactory";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kCreateLoaderAndStartId =
      mojo::HashMethodId("network.mojom.URLLoaderFactory.CreateLoaderAndStart");
  static constexpr uint32_t kCloneId =
      mojo::HashMethodId("network.mojom.URLLoaderFactory.Clone");

  virtual ~URLLoaderFactory() = default;
  virtual void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                                    int32_t request_id,
                                    uint32_t options,
                                    const ResourceRequest& request,
                                    mojo::PendingRemote<URLLoaderClient> client,
                                    int32_t traffic_annotation) = 0;
  virtual void Clone(mojo::PendingReceiver<URLLoaderFactory> receiver) = 0;
};

class URLLoaderClient::Proxy_ : public URLLoaderClient {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void OnReceiveResponse(URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         URLResponseHeadPtr head) override;
  void OnComplete(const URLLoaderCompletionStatus& status) override;
  void OnUploadProgress(int64_t current_position,
                        int64_t total_size,
                        OnUploadProgressCallback ack) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class URLLoaderClient::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(URLLoaderClient* impl) : impl_(impl) {}
  URLLoaderClient* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  URLLoaderClient* const impl_;  // Outlives the stub's bindings.
};

class URLLoader::Proxy_ : public URLLoader {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& new_url) override;
  void SetPriority(int32_t priority, int32_t intra_priority) override;
  void PauseReadingBodyFromNet() override;
  void ResumeReadingBodyFromNet() override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class URLLoader::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(URLLoader* impl) : impl_(impl) {}
  URLLoader* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  URLLoader* const impl_;  // Outlives the stub's bindings.
};

class URLLoaderFactory::Proxy_ : public URLLoaderFactory {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                            int32_t request_id,
                            uint32_t options,
                            const ResourceRequest& request,
                            mojo::PendingRemote<URLLoaderClient> client,
                            int32_t traffic_annotation) override;
  void Clone(mojo::PendingReceiver<URLLoaderFactory> receiver) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class URLLoaderFactory::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(URLLoaderFactory* impl) : impl_(impl) {}
  URLLoaderFactory* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  URLLoaderFactory* const impl_;  // Outlives the stub's bindings.
};

// What a factory is made with.
struct URLLoaderFactoryParams {
  // The process the factory serves; 0 for the browser process.
  int32_t process_id = -1;
  bool is_trusted = false;
  // Whether responses a page may not read are let through whole.
  bool disable_opaque_response_blocking = false;
  // Whether the page's web security is off.
  bool is_web_security_disabled = false;
  // The top frame of the document the factory serves; none for others.
  std::optional<base::UnguessableToken> top_frame_token;
  // The URL of the top frame whose loads the factory serves: it, not what
  // a request says, decides which same-site cookies go. Unset for a
  // trusted factory, whose requests say it themselves.
  std::optional<GURL> site_for_cookies;
  // The document whose loads the factory serves, as the browser
  // committed it: a request may name a referrer of its origin only, any
  // other becomes this URL (the request's policy still trims it).
  std::optional<GURL> referrer_url;
  // The factory serves a document of an opaque origin (a sandboxed one):
  // its requests start from "null", whatever the renderer says.
  bool opaque_initiator = false;
  // Loads of the factory are top-level navigations: each is its own site
  // for cookies.
  bool is_main_frame_navigation = false;
  // Asked for each load's header client; invalid for none.
  mojo::PendingRemote<TrustedURLLoaderHeaderClient> header_client;
  // Asked the loads' questions (authentication, certificates) unless a
  // request brings its own; invalid: the loads then ask nobody.
  mojo::PendingRemote<URLLoaderNetworkServiceObserver>
      url_loader_network_observer;
};
using URLLoaderFactoryParamsPtr = std::unique_ptr<URLLoaderFactoryParams>;

}  // namespace mojom
}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_
