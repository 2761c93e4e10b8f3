#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class RenderProcessHost;
class WebContents;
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
  // Emits the login event, after a fresh event object, with the details,
  // the challenge and the answer function: on the script object of
  // `contents`, or for null on the application object with null before
  // them. None when `contents` has no script object; else whether a
  // listener prevented the event.
  virtual std::optional<bool> EmitLoginEvent(content::WebContents* /*contents*/,
                                             v8::Local<v8::Value> /*details*/,
                                             v8::Local<v8::Value> /*auth_info*/,
                                             v8::Local<v8::Value> /*answer*/) {
    return std::nullopt;
  }

 protected:
  virtual ~AppBrowserClientDelegate() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
