#ifndef SRC_BROWSER_APP_LIFECYCLE_OBSERVER_H_
#define SRC_BROWSER_APP_LIFECYCLE_OBSERVER_H_

#include "platform/base/observer_list_types.h"
#include "platform/base/values.h"

namespace vireo {

// Learns the stages of the application lifecycle. Every operation does
// nothing by default; an observer overrides the ones it needs. Called on the
// UI thread, in the order observers were added.
class AppLifecycleObserver : public base::CheckedObserver {
 public:
  // A quit was requested; setting `*prevent` drops the request.
  virtual void BeforeQuitRequested(bool* /*prevent*/) {}
  // No window is left and the quit goes on unless `*prevent` is set.
  virtual void QuitImminent(bool* /*prevent*/) {}
  // The last window closed while no quit was under way.
  virtual void LastWindowClosed() {}
  // Shutdown began; the main loop ends after the current task.
  virtual void QuitStarted() {}
  // Just before the application becomes ready.
  virtual void LaunchStarting() {}
  // The application became ready; `launch_info` is this observer's copy.
  virtual void LaunchFinished(base::Value::Dict /*launch_info*/) {}
  virtual void AccessibilityChanged() {}
  // After ready, before the main loop runs.
  virtual void MainLoopAboutToRun() {}
  // Before the engine creates its threads.
  virtual void ThreadsAboutToStart() {}

 protected:
  ~AppLifecycleObserver() override = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_LIFECYCLE_OBSERVER_H_
