#include "src/browser/app_browser_context.h"

namespace vireo {

// static
std::vector<AppBrowserContext*> AppBrowserContext::ListAll() {
  return {};
}

// static
void AppBrowserContext::DestroyAll() {
  std::vector<AppBrowserContext*> contexts = ListAll();
  for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
    delete *it;
  }
}

void AppBrowserContext::ShutdownDownloadManager() {}

}  // namespace vireo
