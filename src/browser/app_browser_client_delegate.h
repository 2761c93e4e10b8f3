#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_

#include <cstdint>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class RenderProcessHost;
struct ChildProcessTerminationInfo;
}  // namespace content

namespace vireo {

// The application object's side of the browser client: the questions and
// notices that reach the application's scripts. Lives on the UI thread.
class AppBrowserClientDelegate {
 public:
  // A renderer's process is running: the application starts measuring it,
  // forgetting what it measured of the host's earlier process.
  virtual void TrackRendererProcess(content::RenderProcessHost* /*host*/) {}
  // A renderer's process ended; the application forgets its figures and
  // reports the gone child.
  virtual void ReportRendererGone(
      content::RenderProcessHost* /*host*/,
      const content::ChildProcessTerminationInfo& /*info*/) {}
  // The path the application set for itself; empty when none.
  virtual base::FilePath AppPathValue() const { return {}; }
  // Whether a page the runtime did not make may open a window.
  virtual bool DecideWindowOpen(content::RenderFrameHost* /*opener*/,
                                const GURL& /*target_url*/,
                                const std::string& /*frame_name*/,
                                int32_t /*disposition*/,
                                bool /*user_gesture*/) {
    return false;
  }

 protected:
  virtual ~AppBrowserClientDelegate() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
