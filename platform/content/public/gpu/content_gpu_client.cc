/*
 * Supplies a do-nothing startup hook, so a subclass overrides it only when needed.
 */
#include "platform/content/public/gpu/content_gpu_client.h"

namespace content {

ContentGpuClient::ContentGpuClient() = default;
ContentGpuClient::~ContentGpuClient() = default;
void ContentGpuClient::PreSandboxStartup() {}

}  // namespace content
