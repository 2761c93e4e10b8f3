#include "src/renderer/frame_content_settings_client.h"

#include <cstdlib>
#include <string>

#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/network/url/origin.h"

namespace vireo {

namespace {

// The token text of the frame (32 hex digits) as its two halves; all zero
// when the text is no token.
mojom::FrameToken ParseFrameToken(const std::string& text) {
  mojom::FrameToken token = {0, 0};
  if (text.size() != 32) {
    return token;
  }
  for (size_t half = 0; half < 2; ++half) {
    const std::string digits = text.substr(half * 16, 16);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
    if (end != digits.c_str() + digits.size()) {
      return {0, 0};
    }
    token[half] = value;
  }
  return token;
}

bool HasOpaqueOrigin(blink::WebLocalFrame* frame) {
  blink::PageDocument* document = frame ? frame->document() : nullptr;
  return !document || url::Origin::Create(document->url()).opaque();
}

}  // namespace

FrameContentSettingsClient::FrameContentSettingsClient(
    content::RenderFrame* render_frame)
    : content::RenderFrameObserver(render_frame) {
  if (blink::WebLocalFrame* web_frame = render_frame->GetWebFrame()) {
    web_frame->set_content_settings_client(this);
  }
}

FrameContentSettingsClient::~FrameContentSettingsClient() = default;

void FrameContentSettingsClient::OnDestruct() {
  // The web frame, which points here, is gone by now.
  delete this;
}

bool FrameContentSettingsClient::AllowByOrigins() {
  blink::WebLocalFrame* frame =
      render_frame() ? render_frame()->GetWebFrame() : nullptr;
  if (!frame) {
    return false;
  }
  if (HasOpaqueOrigin(frame)) {
    return false;
  }
  blink::WebLocalFrame* top = frame;
  while (top->Parent()) {
    top = top->Parent();
  }
  // A top frame in another renderer is judged by the browser's own checks.
  return top == frame || !HasOpaqueOrigin(top);
}

bool FrameContentSettingsClient::AllowByBrowser() {
  blink::WebLocalFrame* frame =
      render_frame() ? render_frame()->GetWebFrame() : nullptr;
  // No synchronous call may leave a frame that is being detached.
  if (!frame || !frame->document() || frame->is_detaching()) {
    return false;
  }
  if (!helper_remote_.is_bound()) {
    mojo::AssociatedInterfaceChannel* channel =
        render_frame()->GetRemoteAssociatedInterfaces();
    if (!channel) {
      return false;
    }
    channel->GetFrameAssociatedInterface(render_frame()->GetRoutingID(),
                                         &helper_remote_);
    if (!helper_remote_.is_bound()) {
      return false;
    }
  }
  const mojom::FrameToken token =
      ParseFrameToken(frame->page_windows()->frame_token());
  if (token[0] == 0 && token[1] == 0) {
    return false;
  }
  // A browser that does not answer leaves the refusal in place.
  mojom::HelperPermissionStatus status = mojom::HelperPermissionStatus::kDenied;
  helper_remote_->SyncQuery(mojom::HelperPermissionKind::kDefault, token,
                            &status);
  return status == mojom::HelperPermissionStatus::kGranted;
}

}  // namespace vireo
