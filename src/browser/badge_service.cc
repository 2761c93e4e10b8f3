/*
 * Carries badge requests from frames and workers to the application's one taskbar badge. The two
 * static binders find the context's service and add the receiver to receivers_ with a record of
 * who it belongs to. When a call arrives, CurrentSenderMayBadge reads that record to decide
 * whether the sender may act, and UpdateBadge passes the count to the lifecycle.
 */
#include "src/browser/badge_service.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/badge_names.h"

namespace vireo {
namespace {

// Only the address is used, as the key of the service in its context.
const char kServiceKey = 0;

// An empty count stands for a badge set without a number, and 0 clears it. Without a lifecycle the
// request is dropped.
void UpdateBadge(std::optional<int32_t> count) {
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->UpdateTaskbarBadge(count);
  }
}

}  // namespace

BadgeService::BadgeService() = default;
BadgeService::~BadgeService() = default;

// static
void BadgeService::BindFrameReceiver(
    content::RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::BadgeService> receiver) {
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  BadgeService* service = BadgeServiceFactory::GetForContext(
      contents ? contents->GetBrowserContext() : nullptr);
  if (!service) {
    return;
  }
  // A frame is recorded by its ids, not by pointer, since the receiver may outlive it. Using frame
  // here is fine because a null one gave no service above.
  auto context = std::make_unique<BindingContext>(
      FrameContext{frame->GetProcess()->GetID(), frame->GetRoutingID()});
  service->receivers_.Add(service, std::move(receiver), std::move(context));
}

// static
void BadgeService::CreateBrowserClientHelper(
    content::RenderProcessHost* process,
    const GURL& value,
    mojo::PendingReceiver<blink::mojom::BadgeService> receiver) {
  BadgeService* service = BadgeServiceFactory::GetForContext(
      process ? process->GetBrowserContext() : nullptr);
  if (!service) {
    return;
  }
  auto context =
      std::make_unique<BindingContext>(ProcessContext{process->GetID(), value});
  service->receivers_.Add(service, std::move(receiver), std::move(context));
}

void BadgeService::SetBadge(const Value& value) {
  // This check comes before the sender check, so a zero is reported even from a frame that may not
  // badge.
  if (!value.flag && value.number == 0) {
    receivers_.ReportBadMessage(badge_names::kZeroBadgeValueMessage);
    return;
  }
  if (!CurrentSenderMayBadge()) {
    return;
  }
  if (value.flag) {
    UpdateBadge(std::nullopt);
    return;
  }
  // Above the largest count the badge takes, the badge shows that count
  // (its low bits could make a clear or an unrelated small number).
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  // For example, 4294967301 (2^32 + 5) becomes 2147483647, where a plain cast would give 5.
  UpdateBadge(static_cast<int32_t>(std::min(value.number, kLargest)));
}

void BadgeService::ClearBadge() {
  if (CurrentSenderMayBadge()) {
    UpdateBadge(0);
  }
}

bool BadgeService::CurrentSenderMayBadge() const {
  // The current context belongs to the message being handled, so this may be called only from
  // within a receiver call.
  const BindingContext& context = *receivers_.current_context();
  const auto* frame_context = std::get_if<FrameContext>(&context);
  if (!frame_context) {
    return true;
  }
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
      frame_context->process_id, frame_context->routing_id);
  // A frame that has gone since binding is not found and is refused, as is one with a parent.
  return frame && !frame->GetParent();
}

// static
BadgeService* BadgeServiceFactory::GetForContext(
    content::BrowserContext* context) {
  if (!context) {
    return nullptr;
  }
  return static_cast<BadgeService*>(context->GetKeyedService(
      &kServiceKey,
      base::BindOnce([]() -> std::unique_ptr<content::KeyedService> {
        return std::make_unique<BadgeService>();
      })));
}

BadgeWeakHelper::BadgeWeakHelper() = default;
BadgeWeakHelper::~BadgeWeakHelper() = default;

std::unique_ptr<BadgeWeakHelper> CreateWeakHelper() {
  return std::make_unique<BadgeWeakHelper>();
}

}  // namespace vireo
