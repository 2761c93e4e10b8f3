#include "platform/content/public/renderer/content_renderer_client.h"

namespace content {

ContentRendererClient::ContentRendererClient() = default;
ContentRendererClient::~ContentRendererClient() = default;
void ContentRendererClient::RenderThreadStarted() {}

}  // namespace content
