#include "src/renderer/renderer_client.h"

namespace vireo {

RendererClient::RendererClient() = default;
RendererClient::~RendererClient() = default;

}  // namespace vireo
