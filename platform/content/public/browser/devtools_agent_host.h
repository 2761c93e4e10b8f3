#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_

#include <string>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/url/gurl.h"

namespace content {

class WebContents;

// A developer-tools target: here only pages, one per contents, made on
// first ask and kept with it. The registry finds targets by id for as long
// as someone holds them. UI thread.
class DevToolsAgentHost : public base::RefCounted<DevToolsAgentHost>,
                          public WebContentsObserver {
 public:
  // The target type of pages.
  static constexpr char kTypePage[] = "page";

  // The target with `id`; null for none.
  static scoped_refptr<DevToolsAgentHost> GetForId(const std::string& id);
  // The page target of `web_contents`, made on first ask; null for null.
  static scoped_refptr<DevToolsAgentHost> GetOrCreateFor(
      WebContents* web_contents);
  // Every target, in the order they were made.
  static std::vector<scoped_refptr<DevToolsAgentHost>> GetAll();

  DevToolsAgentHost(const DevToolsAgentHost&) = delete;
  DevToolsAgentHost& operator=(const DevToolsAgentHost&) = delete;

  const std::string& GetId() const { return id_; }
  std::string GetType() const { return kTypePage; }
  // The inspected contents' committed URL; empty once it is gone.
  GURL GetURL() const;
  // The inspected contents; null once it is gone.
  WebContents* GetWebContents() const { return web_contents(); }

 private:
  friend class base::RefCounted<DevToolsAgentHost>;

  explicit DevToolsAgentHost(WebContents* web_contents);
  ~DevToolsAgentHost() override;

  const std::string id_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_
