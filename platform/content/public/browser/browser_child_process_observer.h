#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CHILD_PROCESS_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CHILD_PROCESS_OBSERVER_H_

#include "platform/base/observer_list_types.h"
#include "platform/content/public/browser/child_process_data.h"
#include "platform/content/public/browser/render_process_host_observer.h"

namespace content {

// Told of the life of every non-renderer child process. Lives on the UI
// thread; every operation does nothing by default.
class BrowserChildProcessObserver : public base::CheckedObserver {
 public:
  // `observer` is not owned and must be removed before it goes.
  static void Add(BrowserChildProcessObserver* observer);
  static void Remove(BrowserChildProcessObserver* observer);

  virtual void BrowserChildProcessLaunchedAndConnected(
      const ChildProcessData& /*data*/) {}
  virtual void BrowserChildProcessHostDisconnected(
      const ChildProcessData& /*data*/) {}
  virtual void BrowserChildProcessCrashed(
      const ChildProcessData& /*data*/,
      const ChildProcessTerminationInfo& /*info*/) {}
  virtual void BrowserChildProcessKilled(
      const ChildProcessData& /*data*/,
      const ChildProcessTerminationInfo& /*info*/) {}

 protected:
  ~BrowserChildProcessObserver() override = default;
};

// Called by the engine's child-process hosts as their processes start and
// end; each tells every observer, in the order they were added.
void NotifyChildProcessLaunchedAndConnected(const ChildProcessData& data);
void NotifyChildProcessHostDisconnected(const ChildProcessData& data);
void NotifyChildProcessCrashed(const ChildProcessData& data,
                               const ChildProcessTerminationInfo& info);
void NotifyChildProcessKilled(const ChildProcessData& data,
                              const ChildProcessTerminationInfo& info);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CHILD_PROCESS_OBSERVER_H_
