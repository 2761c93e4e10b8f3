/*
 * Stands in for a renderer process host by passing injected lifecycle events to registered
 * observers. A test adds observers, then triggers ready, exit or destruction, and the calls run
 * synchronously with this host as argument. Ready and exit change no field here, so they can be
 * sent repeatedly and in either order.
 */
#include "platform/content/public/test/mock_render_process_host.h"

namespace content {

MockRenderProcessHost::MockRenderProcessHost(int render_process_id,
                                             BrowserContext* browser_context)
    : RenderProcessHost(render_process_id),
      id_(render_process_id),
      browser_context_(browser_context) {}

MockRenderProcessHost::~MockRenderProcessHost() {
  // Runs in the destructor body, while the members are still alive, so an observer can still query
  // this host's ID or remove itself.
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessHostDestroyed(this);
  }
}

int MockRenderProcessHost::GetID() const {
  return id_;
}

pid_t MockRenderProcessHost::GetProcessPid() const {
  return pid_;
}

BrowserContext* MockRenderProcessHost::GetBrowserContext() {
  return browser_context_;
}

void MockRenderProcessHost::AddObserver(RenderProcessHostObserver* observer) {
  observers_.AddObserver(observer);
}

void MockRenderProcessHost::RemoveObserver(
    RenderProcessHostObserver* observer) {
  observers_.RemoveObserver(observer);
}

void MockRenderProcessHost::SimulateReady() {
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessReady(this);
  }
}

void MockRenderProcessHost::SimulateExit(
    const ChildProcessTerminationInfo& info) {
  // The pid is left as set, so `GetProcessPid` reports the same value after an exit.
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessExited(this, info);
  }
}

bool MockRenderProcessHost::HasObserverForTesting(
    const RenderProcessHostObserver* observer) const {
  return observers_.HasObserver(observer);
}

int MockRenderProcessHost::ObserverCountForTesting() {
  int count = 0;
  for (RenderProcessHostObserver& observer : observers_) {
    (void)observer;
    ++count;
  }
  return count;
}

}  // namespace content
