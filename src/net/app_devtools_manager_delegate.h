#ifndef SRC_NET_APP_DEVTOOLS_MANAGER_DELEGATE_H_
#define SRC_NET_APP_DEVTOOLS_MANAGER_DELEGATE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/public/browser/devtools_manager_delegate.h"

namespace vireo {

// The protocol's own method that quits the application.
inline constexpr char kBrowserCloseMethod[] = "Browser.close";
static_assert(std::string_view(kBrowserCloseMethod).size() == 13);

// The runtime's part in the developer-tools protocol: the protocol's own
// browser-close method quits the application (unanswered), every other
// message goes on to the engine.
class AppDevToolsManagerDelegate : public content::DevToolsManagerDelegate {
 public:
  static std::unique_ptr<content::DevToolsManagerDelegate> Create();

  AppDevToolsManagerDelegate() = default;
  AppDevToolsManagerDelegate(const AppDevToolsManagerDelegate&) = delete;
  AppDevToolsManagerDelegate& operator=(const AppDevToolsManagerDelegate&) =
      delete;
  ~AppDevToolsManagerDelegate() override = default;

  // content::DevToolsManagerDelegate:
  void HandleCommand(content::DevToolsAgentHostClient* client,
                     std::string_view message,
                     NotHandledCallback not_handled) override;
  std::string GetDiscoveryPageHtml() override;
  content::BrowserContext* GetDefaultBrowserContext() override;
};

}  // namespace vireo

#endif  // SRC_NET_APP_DEVTOOLS_MANAGER_DELEGATE_H_
