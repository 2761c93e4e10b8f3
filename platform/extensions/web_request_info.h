#ifndef PLATFORM_EXTENSIONS_WEB_REQUEST_INFO_H_
#define PLATFORM_EXTENSIONS_WEB_REQUEST_INFO_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace extensions {

// The web-request classification of a request, as listeners' filters see
// it.
enum class WebRequestResourceType : uint8_t {
  kMainFrame = 0,
  kSubFrame = 1,
  kStylesheet = 2,
  kScript = 3,
  kImage = 4,
  kFont = 5,
  kObject = 6,
  kXmlHttpRequest = 7,
  kPing = 8,
  kCspReport = 9,
  kMedia = 10,
  kWebSocket = 11,
  // 12 and 13 are not used.
  kOther = 14,
};

// What a request's record is built from.
struct WebRequestInfoInitParams {
  WebRequestInfoInitParams();
  WebRequestInfoInitParams(const WebRequestInfoInitParams&);
  WebRequestInfoInitParams& operator=(const WebRequestInfoInitParams&);
  ~WebRequestInfoInitParams();

  uint64_t id = 0;
  int32_t render_process_id = -1;
  int32_t frame_routing_id = -2;
  network::ResourceRequest request;
  bool is_download = false;
  bool is_async = true;
  bool is_service_worker_script = false;
  std::optional<int64_t> navigation_id;
};

// The classification of `request`: by scheme for WebSockets, else by its
// destination; a page's request without one (fetch) is an XHR.
WebRequestResourceType ClassifyRequest(const network::ResourceRequest& request);

// What the web-request stages know of one request: who made it, what it
// asks for and, once it has one, its response. Kept and refreshed by the
// request's proxy.
struct WebRequestInfo {
  explicit WebRequestInfo(const WebRequestInfoInitParams& params);
  WebRequestInfo(uint64_t request_id,
                 int32_t render_process_id,
                 int32_t frame_routing_id,
                 const network::ResourceRequest& request,
                 bool is_download,
                 bool is_async,
                 bool is_service_worker_script,
                 std::optional<int64_t> navigation_id);
  WebRequestInfo(const WebRequestInfo&);
  WebRequestInfo& operator=(const WebRequestInfo&);
  ~WebRequestInfo();

  // Takes the response's headers and the address it came from.
  void AddResponseInfo(scoped_refptr<net::HttpResponseHeaders> headers,
                       const net::IPEndPoint& remote_endpoint,
                       bool from_cache);

  uint64_t id = 0;
  GURL url;
  int32_t render_process_id = -1;
  int32_t frame_routing_id = -2;
  std::string method;
  WebRequestResourceType resource_type = WebRequestResourceType::kOther;
  bool is_download = false;
  bool is_async = true;
  bool is_service_worker_script = false;
  std::optional<int64_t> navigation_id;
  // A navigation's own load, not a subresource's.
  bool is_navigation_request = false;
  // The serialised origin that started the request; empty for none.
  std::string initiator;
  // Null before a response.
  scoped_refptr<net::HttpResponseHeaders> response_headers;
  // Empty when unknown.
  std::string response_ip;
  bool response_from_cache = false;
  // 0 before a response.
  int response_code = 0;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_WEB_REQUEST_INFO_H_
