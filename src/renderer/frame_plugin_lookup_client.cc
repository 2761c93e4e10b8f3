/*
 * Answers which MIME type a plugin would serve a URL with, by a blocking call to the browser. The
 * constructor registers the object on the web frame, FindPluginMimeType binds the channel on the
 * first lookup and reuses it afterwards, and a failure at any step comes back as an empty string.
 */
#include "src/renderer/frame_plugin_lookup_client.h"

#include <cstdlib>
#include <memory>

#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/network/url/gurl.h"

namespace vireo {

namespace {

// "scheme://host[:port]" as the question's parts; all empty for "null".
mojom::RequestOrigin ToRequestOrigin(const std::string& serialized) {
  mojom::RequestOrigin origin;
  const GURL url(serialized + "/");
  if (serialized == "null" || !url.is_valid()) {
    return origin;
  }
  origin.scheme = url.scheme();
  origin.host = url.host();
  const int port = std::atoi(url.port().c_str());
  // atoi turns a missing port into 0, so 0 means that the origin names none. The range check keeps
  // the cast from wrapping, as 65537 would to 1.
  origin.port = port > 0 && port < 65536 ? static_cast<uint16_t>(port) : 0;
  return origin;
}

}  // namespace

FramePluginLookupClient::FramePluginLookupClient(
    content::RenderFrame* render_frame)
    : content::RenderFrameObserver(render_frame) {
  if (blink::WebLocalFrame* web_frame = render_frame->GetWebFrame()) {
    web_frame->set_plugin_lookup_client(this);
  }
}

FramePluginLookupClient::~FramePluginLookupClient() = default;

void FramePluginLookupClient::OnDestruct() {
  // The web frame, which points here, is gone by now.
  delete this;
}

std::string FramePluginLookupClient::FindPluginMimeType(
    const std::string& url,
    const std::string& mime_type) {
  blink::WebLocalFrame* frame =
      render_frame() ? render_frame()->GetWebFrame() : nullptr;
  if (!frame || !frame->document() || frame->is_detaching()) {
    return std::string();
  }
  if (!host_.is_bound()) {
    mojo::AssociatedInterfaceChannel* channel =
        render_frame()->GetRemoteAssociatedInterfaces();
    if (!channel) {
      return std::string();
    }
    channel->GetFrameAssociatedInterface(render_frame()->GetRoutingID(),
                                         &host_);
    if (!host_.is_bound()) {
      return std::string();
    }
  }
  auto reply = std::make_unique<mojom::PluginLookupReply>();
  // A reply without a plugin name counts as no plugin, whatever MIME type it carries.
  if (!host_->Request(url, ToRequestOrigin(frame->SecurityOriginText()),
                      mime_type, &reply) ||
      !reply || reply->plugin.name.empty()) {
    return std::string();
  }
  return reply->actual_mime_type;
}

}  // namespace vireo
