/*
 * Handles a renderer frame's network hints: DNS prefetches are passed on, and preconnect hints
 * become session events. BindPerFrameHostInterface creates a handler per request and ties its life
 * to the message pipe.
 */
#include "src/session/frame_network_hints_handler.h"

#include <memory>
#include <utility>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

FrameNetworkHintsHandler::FrameNetworkHintsHandler(
    int32_t render_process_id,
    int32_t render_frame_id,
    content::BrowserContext* browser_context)
    : FramePairRecord(render_process_id, render_frame_id),
      browser_context_(browser_context) {}

FrameNetworkHintsHandler::~FrameNetworkHintsHandler() = default;

void FrameNetworkHintsHandler::PrefetchDNS(
    const std::vector<url::SchemeHostPort>& urls) {
  // Calls the differently cased PrefetchDns, so this is a hand-over and not recursion.
  PrefetchDns(urls);
}

void FrameNetworkHintsHandler::Preconnect(const url::SchemeHostPort& url,
                                          bool allow_credentials) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  SessionWrapper* session =
      browser_context_ ? SessionWrapper::FromBrowserContext(browser_context_)
                       : nullptr;
  // Without a session there is no one to tell, and the hint is dropped silently.
  if (!session) {
    return;
  }
  // The application decides what to open; the event's prevented flag
  // means nothing here.
  EmitOnWrapper(session, session_names::kPreconnectEvent, url.GetURL().spec(),
                allow_credentials);
}

void BindPerFrameHostInterface(
    content::RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::NetworkHintsHandler> receiver) {
  // The handler keeps only these ids and the browser context, not the frame pointer, so it does
  // not depend on the frame object staying alive.
  const auto [process_id, routing_id] = frame->GetGlobalId();
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<FrameNetworkHintsHandler>(
          process_id, routing_id, frame->GetProcess()->GetBrowserContext()),
      std::move(receiver));
}

}  // namespace vireo
