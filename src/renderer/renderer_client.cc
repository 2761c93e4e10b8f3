#include "src/renderer/renderer_client.h"

#include <uv.h>

#include "src/bridge/isolate_host.h"

namespace vireo {

RendererClient::RendererClient() = default;
RendererClient::~RendererClient() = default;

void RendererClient::RenderThreadStarted() {
  isolate_host_ = std::make_unique<IsolateHost>(uv_default_loop(),
                                                /*wasm_streaming=*/false);
}

v8::Isolate* RendererClient::GetDocumentIsolate() {
  return isolate_host_ ? isolate_host_->isolate() : nullptr;
}

}  // namespace vireo
