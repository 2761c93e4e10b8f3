#include "platform/content/public/browser/devtools_agent_host.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/uuid.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {
namespace {

// Live targets, in the order they were made; not owned.
std::vector<DevToolsAgentHost*>& Registry() {
  static base::NoDestructor<std::vector<DevToolsAgentHost*>> hosts;
  return *hosts;
}

// Keeps a contents' target alive as long as the contents.
class HostHolder : public base::SupportsUserData::Data {
 public:
  explicit HostHolder(scoped_refptr<DevToolsAgentHost> host)
      : host(std::move(host)) {}
  const scoped_refptr<DevToolsAgentHost> host;
};

const char kHostHolderKey = 0;

}  // namespace

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetForId(
    const std::string& id) {
  for (DevToolsAgentHost* host : Registry()) {
    if (host->GetId() == id) {
      return scoped_refptr<DevToolsAgentHost>(host);
    }
  }
  return nullptr;
}

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetOrCreateFor(
    WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  auto* holder =
      static_cast<HostHolder*>(web_contents->GetUserData(&kHostHolderKey));
  if (holder) {
    return holder->host;
  }
  scoped_refptr<DevToolsAgentHost> host(new DevToolsAgentHost(web_contents));
  web_contents->SetUserData(&kHostHolderKey,
                            std::make_unique<HostHolder>(host));
  return host;
}

// static
std::vector<scoped_refptr<DevToolsAgentHost>> DevToolsAgentHost::GetAll() {
  std::vector<scoped_refptr<DevToolsAgentHost>> all;
  for (DevToolsAgentHost* host : Registry()) {
    all.emplace_back(host);
  }
  return all;
}

DevToolsAgentHost::DevToolsAgentHost(WebContents* web_contents)
    : WebContentsObserver(web_contents),
      id_(base::Uuid::GenerateRandomV4().AsLowercaseString()) {
  Registry().push_back(this);
}

DevToolsAgentHost::~DevToolsAgentHost() {
  std::vector<DevToolsAgentHost*>& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this),
                 registry.end());
}

GURL DevToolsAgentHost::GetURL() const {
  return web_contents() ? web_contents()->GetLastCommittedURL() : GURL();
}

}  // namespace content
