#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_CLIENT_H_

#include <string_view>

namespace content {

class DevToolsAgentHost;

// Who attaches to a developer-tools target: it hears the protocol's
// answers and events, and the target's end. UI thread.
class DevToolsAgentHostClient {
 public:
  virtual ~DevToolsAgentHostClient() = default;
  // One protocol message (UTF-8 JSON) for this client.
  virtual void HandleProtocolMessage(DevToolsAgentHost* host,
                                     std::string_view message) = 0;
  // The target went, or detached this client; nothing more comes.
  virtual void HandleHostClosed(DevToolsAgentHost* host) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_CLIENT_H_
