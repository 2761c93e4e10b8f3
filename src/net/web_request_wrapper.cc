#include "src/net/web_request_wrapper.h"

#include <memory>
#include <utility>

#include "platform/content/public/browser/browser_context.h"
#include "src/net/web_request_stage_handler.h"

namespace vireo {
namespace {

#if defined(VIREO_TESTING)
// The context's user data holding an attached stage handler.
class AttachedStages : public base::SupportsUserData::Data {
 public:
  explicit AttachedStages(std::unique_ptr<WebRequestStageHandler> handler)
      : handler_(std::move(handler)) {}
  WebRequestStageHandler* handler() const { return handler_.get(); }

 private:
  std::unique_ptr<WebRequestStageHandler> handler_;
};

const char kAttachedStagesKey = 0;
#endif

}  // namespace

// static
WebRequestStageHandler* WebRequestWrapper::ForBrowserContext(
    content::BrowserContext* browser_context) {
#if defined(VIREO_TESTING)
  if (browser_context) {
    if (auto* attached = static_cast<AttachedStages*>(
            browser_context->GetUserData(&kAttachedStagesKey))) {
      return attached->handler();
    }
  }
#else
  (void)browser_context;
#endif
  return nullptr;
}

#if defined(VIREO_TESTING)
// static
void WebRequestWrapper::AttachForTesting(
    content::BrowserContext* browser_context,
    std::unique_ptr<WebRequestStageHandler> handler) {
  browser_context->SetUserData(
      &kAttachedStagesKey,
      handler ? std::make_unique<AttachedStages>(std::move(handler)) : nullptr);
}
#endif

}  // namespace vireo
