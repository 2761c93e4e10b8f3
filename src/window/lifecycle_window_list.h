#ifndef SRC_WINDOW_LIFECYCLE_WINDOW_LIST_H_
#define SRC_WINDOW_LIFECYCLE_WINDOW_LIST_H_

#include "src/browser/app_window_list.h"
#include "src/window/window_registry.h"

namespace vireo {

class AppLifecycle;

// The window registry as the application lifecycle's window list: handed to
// the lifecycle while this lives, it relays the registry's close events to
// it. Made by the browser main parts after the lifecycle, and gone before
// it. Lives on the UI thread.
class LifecycleWindowList : public AppWindowList,
                            public WindowRegistryObserver {
 public:
  explicit LifecycleWindowList(AppLifecycle* lifecycle);
  LifecycleWindowList(const LifecycleWindowList&) = delete;
  LifecycleWindowList& operator=(const LifecycleWindowList&) = delete;
  ~LifecycleWindowList() override;

  // AppWindowList:
  bool IsEmpty() const override;
  void CloseAll() override;
  void FocusFirstVisible() override;
  std::vector<HWND> GetNativeWindows() const override;

  // WindowRegistryObserver:
  void OnWindowCloseCancelled(HostWindow* window) override;
  void OnAllWindowsClosed() override;

 private:
  AppLifecycle* const lifecycle_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_LIFECYCLE_WINDOW_LIST_H_
