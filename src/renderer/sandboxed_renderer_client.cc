#include "src/renderer/sandboxed_renderer_client.h"

namespace vireo {

SandboxedRendererClient::SandboxedRendererClient() = default;
SandboxedRendererClient::~SandboxedRendererClient() = default;

}  // namespace vireo
