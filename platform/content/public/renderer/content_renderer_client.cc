/*
 * Supplies empty bodies for the render thread, frame creation and document script hooks, so a
 * subclass overrides only those it needs and loses no base work by not calling through.
 */
#include "platform/content/public/renderer/content_renderer_client.h"

namespace content {

ContentRendererClient::ContentRendererClient() = default;
ContentRendererClient::~ContentRendererClient() = default;
void ContentRendererClient::RenderThreadStarted() {}
void ContentRendererClient::RenderFrameCreated(RenderFrame* /*render_frame*/) {}
void ContentRendererClient::RunScriptsAtDocumentStart(
    RenderFrame* /*render_frame*/) {}
void ContentRendererClient::RunScriptsAtDocumentEnd(
    RenderFrame* /*render_frame*/) {}
void ContentRendererClient::RunScriptsAtDocumentIdle(
    RenderFrame* /*render_frame*/) {}

}  // namespace content
