#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_MANAGER_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_MANAGER_DELEGATE_H_

#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"

namespace content {

class BrowserContext;
class DevToolsAgentHostClient;

// The embedder's part in the developer-tools protocol: it sees every
// message of every session first. UI thread.
class DevToolsManagerDelegate {
 public:
  using NotHandledCallback = base::OnceCallback<void(std::string message)>;

  virtual ~DevToolsManagerDelegate() = default;

  // Runs `not_handled` with the message for the engine to answer, or drops
  // it when the embedder took the command.
  virtual void HandleCommand(DevToolsAgentHostClient* client,
                             std::string_view message,
                             NotHandledCallback not_handled);
  virtual std::string GetDiscoveryPageHtml();
  virtual BrowserContext* GetDefaultBrowserContext();

  // The process's delegate, asked of the browser client on first use;
  // null for none.
  static DevToolsManagerDelegate* Get();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_MANAGER_DELEGATE_H_
