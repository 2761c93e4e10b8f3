#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_

namespace content {
class RenderProcessHost;
struct ChildProcessTerminationInfo;
}  // namespace content

namespace vireo {

// The application object's side of the browser client: the questions and
// notices that reach the application's scripts. Lives on the UI thread.
class AppBrowserClientDelegate {
 public:
  // A renderer's process ended; the application reports the gone child.
  virtual void ReportRendererGone(
      content::RenderProcessHost* /*host*/,
      const content::ChildProcessTerminationInfo& /*info*/) {}
  // A renderer's process (re)started: the application forgets what it
  // measured of the host's earlier process.
  virtual void DropRendererMetrics(content::RenderProcessHost* /*host*/) {}

 protected:
  virtual ~AppBrowserClientDelegate() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
