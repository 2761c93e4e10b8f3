#include "platform/extensions/web_request_info.h"

#include <utility>

namespace extensions {
namespace {

WebRequestResourceType ClassifyRequest(const GURL& url) {
  if (url.SchemeIs("ws") || url.SchemeIs("wss")) {
    return WebRequestResourceType::kWebSocket;
  }
  return WebRequestResourceType::kOther;
}

}  // namespace

WebRequestInfo::WebRequestInfo(uint64_t request_id,
                               int32_t process_id,
                               int32_t routing_id,
                               const network::ResourceRequest& request,
                               bool download,
                               bool async,
                               bool service_worker_script,
                               std::optional<int64_t> navigation)
    : id(request_id),
      url(request.url),
      render_process_id(process_id),
      frame_routing_id(routing_id),
      method(request.method),
      resource_type(ClassifyRequest(request.url)),
      is_download(download),
      is_async(async),
      is_service_worker_script(service_worker_script),
      navigation_id(navigation) {}

WebRequestInfo::WebRequestInfo(const WebRequestInfo&) = default;
WebRequestInfo& WebRequestInfo::operator=(const WebRequestInfo&) = default;
WebRequestInfo::~WebRequestInfo() = default;

void WebRequestInfo::AddResponseInfo(
    scoped_refptr<net::HttpResponseHeaders> headers,
    const net::IPEndPoint& remote_endpoint,
    bool from_cache) {
  response_headers = std::move(headers);
  response_ip = remote_endpoint.address.IsValid()
                    ? remote_endpoint.address.ToString()
                    : std::string();
  response_from_cache = from_cache;
}

}  // namespace extensions
