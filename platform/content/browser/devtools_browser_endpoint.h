#ifndef PLATFORM_CONTENT_BROWSER_DEVTOOLS_BROWSER_ENDPOINT_H_
#define PLATFORM_CONTENT_BROWSER_DEVTOOLS_BROWSER_ENDPOINT_H_

#include <map>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/devtools_agent_host.h"

namespace content {

// One client of the browser target (a remote-debugging connection or the
// pipe): it lists targets, attaches to pages in flattened sessions whose
// messages carry their session id, and reaches the embedder's delegate.
// UI thread.
class DevToolsBrowserEndpoint : public DevToolsAgentHost::Observer {
 public:
  // `send` gets each message for the client.
  using SendCallback = base::RepeatingCallback<void(std::string message)>;
  explicit DevToolsBrowserEndpoint(SendCallback send);
  DevToolsBrowserEndpoint(const DevToolsBrowserEndpoint&) = delete;
  DevToolsBrowserEndpoint& operator=(const DevToolsBrowserEndpoint&) = delete;
  // Detaches every session.
  ~DevToolsBrowserEndpoint() override;

  // One message of the client.
  void HandleMessage(const std::string& message);
  // The same once the embedder's delegate has seen it.
  void HandleCommand(std::string message);
  // A flattened session on `host`, told to the client with whether the
  // target waits for it; its id, or empty when the target refused.
  std::string AttachTo(scoped_refptr<DevToolsAgentHost> host,
                       bool waiting_for_debugger);
  bool IsAttachedTo(DevToolsAgentHost* host) const;

 private:
  class Session;

  // DevToolsAgentHost::Observer, while discovering:
  void DevToolsAgentHostCreated(DevToolsAgentHost* host) override;
  void DevToolsAgentHostDestroyed(DevToolsAgentHost* host) override;
  void DevToolsAgentHostChanged(DevToolsAgentHost* host) override;

  void Reply(int id, const std::string& result_json);
  void ReplyError(int id, int code, const std::string& text);
  void SessionClosed(const std::string& session_id);

  const SendCallback send_;
  bool discover_ = false;
  std::map<std::string, std::unique_ptr<Session>> sessions_;
  base::WeakPtrFactory<DevToolsBrowserEndpoint> weak_factory_{this};
};

// `message` (a JSON object's text) with `"sessionId"` added before its last
// brace.
std::string AddSessionId(const std::string& message,
                         const std::string& session_id);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DEVTOOLS_BROWSER_ENDPOINT_H_
