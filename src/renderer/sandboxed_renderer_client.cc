#include "src/renderer/sandboxed_renderer_client.h"

#include <uv.h>

#include "src/bridge/isolate_host.h"

namespace vireo {

SandboxedRendererClient::SandboxedRendererClient() = default;
SandboxedRendererClient::~SandboxedRendererClient() = default;

void SandboxedRendererClient::RenderThreadStarted() {
  isolate_host_ = std::make_unique<IsolateHost>(uv_default_loop(),
                                                /*wasm_streaming=*/false);
}

v8::Isolate* SandboxedRendererClient::GetDocumentIsolate() {
  return isolate_host_ ? isolate_host_->isolate() : nullptr;
}

}  // namespace vireo
