/*
 * Builds the flat record that web-request stages read about one request. Both ways of constructing
 * it end in the constructor that takes separate values, which copies what it needs out of the
 * request and classifies it once. Classification tests the URL's scheme first and the destination
 * number second. The response fields keep their defaults until `AddResponseInfo` fills them, and
 * that call does not classify again.
 */
#include "platform/extensions/web_request_info.h"

#include <utility>

namespace extensions {
namespace {

// The engine's destination numbers.
enum Destination : int32_t {
  // `ClassifyRequest` compares these with the request's `destination`, so a number changed only
  // here would silently file requests under another type: 7 gives `kSubFrame`, 8 gives `kImage`.
  kEmpty = 0,
  kAudio = 1,
  kAudioWorklet = 2,
  kDocument = 3,
  kEmbed = 4,
  kFont = 5,
  kFrame = 6,
  kIframe = 7,
  kImage = 8,
  kManifest = 9,
  kObject = 10,
  kPaintWorklet = 11,
  kReport = 12,
  kScript = 13,
  kServiceWorker = 14,
  kSharedWorker = 15,
  kStyle = 16,
  kTrack = 17,
  kVideo = 18,
  kWorker = 19,
  kXslt = 20,
};

}  // namespace

WebRequestResourceType ClassifyRequest(
    const network::ResourceRequest& request) {
  using Type = WebRequestResourceType;
  // Has to come before the switch: a WebSocket request with destination 0 and an initiator would
  // otherwise be classified as `kXmlHttpRequest`.
  if (request.url.SchemeIs("ws") || request.url.SchemeIs("wss")) {
    return Type::kWebSocket;
  }
  switch (request.destination) {
    case kDocument:
      return Type::kMainFrame;
    case kFrame:
    case kIframe:
      return Type::kSubFrame;
    case kStyle:
    case kXslt:
      return Type::kStylesheet;
    case kScript:
    case kWorker:
    case kSharedWorker:
    case kServiceWorker:
    case kAudioWorklet:
    case kPaintWorklet:
      return Type::kScript;
    case kImage:
      return Type::kImage;
    case kFont:
      return Type::kFont;
    case kObject:
    case kEmbed:
      return Type::kObject;
    case kAudio:
    case kVideo:
    case kTrack:
      return Type::kMedia;
    case kReport:
      return Type::kCspReport;
    case kEmpty:
      // A page's fetch names no destination; the browser's own loads come
      // without an initiator.
      return request.request_initiator.empty() ? Type::kOther
                                               : Type::kXmlHttpRequest;
  }
  // Reached by `kManifest`, which has no case above, and by numbers outside the enum.
  return Type::kOther;
}

WebRequestInfoInitParams::WebRequestInfoInitParams() = default;
WebRequestInfoInitParams::WebRequestInfoInitParams(
    const WebRequestInfoInitParams&) = default;
WebRequestInfoInitParams& WebRequestInfoInitParams::operator=(
    const WebRequestInfoInitParams&) = default;
WebRequestInfoInitParams::~WebRequestInfoInitParams() = default;

WebRequestInfo::WebRequestInfo(const WebRequestInfoInitParams& params)
    : WebRequestInfo(params.id,
                     params.render_process_id,
                     params.frame_routing_id,
                     params.request,
                     params.is_download,
                     params.is_async,
                     params.is_service_worker_script,
                     params.navigation_id) {}

// `ClassifyRequest` reads the `request` argument, not the members being initialised, so the order
// of the members does not affect it. `is_navigation_request` follows from whether an id is
// present, not from its value: an id of 0 still marks a navigation.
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
      resource_type(ClassifyRequest(request)),
      is_download(download),
      is_async(async),
      is_service_worker_script(service_worker_script),
      navigation_id(navigation),
      is_navigation_request(navigation.has_value()),
      initiator(request.request_initiator) {}

WebRequestInfo::WebRequestInfo(const WebRequestInfo&) = default;
WebRequestInfo& WebRequestInfo::operator=(const WebRequestInfo&) = default;
WebRequestInfo::~WebRequestInfo() = default;

// Overwrites all four response fields, so after a repeated call the record describes the latest
// response only.
void WebRequestInfo::AddResponseInfo(
    scoped_refptr<net::HttpResponseHeaders> headers,
    const net::IPEndPoint& remote_endpoint,
    bool from_cache) {
  response_headers = std::move(headers);
  // Only the address is kept, not the port; an invalid address is stored as the empty string that
  // stands for unknown.
  response_ip = remote_endpoint.address.IsValid()
                    ? remote_endpoint.address.ToString()
                    : std::string();
  response_from_cache = from_cache;
  // Has to read the member, because `headers` was moved from above. Null headers give 0, the same
  // value as before a response.
  response_code = response_headers ? response_headers->response_code() : 0;
}

}  // namespace extensions
