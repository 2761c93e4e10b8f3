#ifndef SRC_BROWSER_APP_LIFECYCLE_H_
#define SRC_BROWSER_APP_LIFECYCLE_H_

#include "platform/base/threading/thread_checker.h"

namespace vireo {

// The browser process's record of where the application stands. One per
// browser process, owned by the browser main parts and published while it
// lives. Lives on the UI thread.
class AppLifecycle {
 public:
  AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;
  ~AppLifecycle();

  // The process's instance; null while none exists. Inline, so that the
  // script bridge reads it without linking the browser layer.
  static AppLifecycle* Get() { return instance_; }

  // Starts shutdown, once.
  void BeginShutdown();
  bool shutdown_begun() const { return shutdown_begun_; }

 private:
  static inline AppLifecycle* instance_ = nullptr;

  THREAD_CHECKER(thread_checker_);
  bool shutdown_begun_ = false;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_LIFECYCLE_H_
