#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/url/gurl.h"

namespace network {

// One request as a loader factory receives it.
struct ResourceRequest {
  std::string method = "GET";
  GURL url;
  net::HttpRequestHeaders headers;
  scoped_refptr<ResourceRequestBody> request_body;
};

namespace mojom {

// The head of a response: status line and headers, and what they say of
// the body.
struct URLResponseHead {
  scoped_refptr<net::HttpResponseHeaders> headers;
  std::string mime_type;
  // -1 when the response does not say.
  int64_t content_length = -1;
  // The MIME type was guessed from the body's first bytes.
  bool did_mime_sniff = false;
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
};

// The requester's side of one load. Every call arrives as a task of its
// own on the requester's sequence; a load ends with exactly one
// `OnComplete`.
class URLLoaderClient {
 public:
  virtual ~URLLoaderClient() = default;
  // `body` carries the response body and closes after its last byte.
  virtual void OnReceiveResponse(URLResponseHeadPtr head,
                                 mojo::ScopedDataPipeConsumerHandle body) = 0;
  virtual void OnComplete(const URLLoaderCompletionStatus& status) = 0;
};

// One running load; destroying it cancels the load, and its client hears
// nothing more.
class URLLoader {
 public:
  virtual ~URLLoader() = default;
};

// Starts loads. `client` is not owned and must outlive the returned loader.
class URLLoaderFactory {
 public:
  virtual ~URLLoaderFactory() = default;
  virtual std::unique_ptr<URLLoader> CreateLoaderAndStart(
      int32_t request_id,
      uint32_t options,
      const ResourceRequest& request,
      URLLoaderClient* client) = 0;
};

// The header client a trusted factory may get; the loads of this build do
// not call it yet.
class TrustedURLLoaderHeaderClient {
 public:
  virtual ~TrustedURLLoaderHeaderClient() = default;
};

// Answers a factory's loads' questions in the process that made it
// (authentication challenges, among others). The loads of this build do not
// ask yet.
class URLLoaderNetworkServiceObserver {
 public:
  virtual ~URLLoaderNetworkServiceObserver() = default;
};

// What a factory is made with.
struct URLLoaderFactoryParams {
  // The process the factory serves; 0 for the browser process.
  int32_t process_id = -1;
  bool is_trusted = false;
  // Whether responses a page may not read are let through whole.
  bool disable_opaque_response_blocking = false;
  // Not owned; may be null.
  TrustedURLLoaderHeaderClient* header_client = nullptr;
  // Not owned; may be null: the factory's loads then ask nobody.
  URLLoaderNetworkServiceObserver* url_loader_network_observer = nullptr;
};
using URLLoaderFactoryParamsPtr = std::unique_ptr<URLLoaderFactoryParams>;

}  // namespace mojom
}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOADER_H_
