#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_OBSERVER_H_

#include "platform/base/observer_list_types.h"
#include "platform/content/public/common/termination_status.h"

namespace content {

class RenderProcessHost;

// How a child process ended.
struct ChildProcessTerminationInfo {
  TerminationStatus status = TerminationStatus::kNormalTermination;
  int exit_code = 0;
};

// Told of a render process host's process events. Lives on the UI thread.
class RenderProcessHostObserver : public base::CheckedObserver {
 public:
  // The host's process is running and has connected.
  virtual void RenderProcessReady(RenderProcessHost* /*host*/) {}
  // The host's process is gone; the host may get a new one later.
  virtual void RenderProcessExited(
      RenderProcessHost* /*host*/,
      const ChildProcessTerminationInfo& /*info*/) {}
  // The host is about to be deleted: stop observing it.
  virtual void RenderProcessHostDestroyed(RenderProcessHost* /*host*/) {}

 protected:
  ~RenderProcessHostObserver() override = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_OBSERVER_H_
