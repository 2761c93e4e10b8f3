#include "platform/content/public/browser/content_browser_client.h"

#include "platform/content/public/browser/browser_main_parts.h"

namespace content {

ContentBrowserClient::ContentBrowserClient() = default;
ContentBrowserClient::~ContentBrowserClient() = default;

std::unique_ptr<BrowserMainParts> ContentBrowserClient::CreateBrowserMainParts(
    bool /*is_integration_test*/) {
  return nullptr;
}

}  // namespace content
