/*
 * Links the application lifecycle and the window registry in both directions: questions and orders
 * about windows go to the registry, and its close events go to the lifecycle. No list is kept
 * here, so each answer reflects the registry at the time of the call.
 */
#include "src/window/lifecycle_window_list.h"

#include "src/browser/app_lifecycle.h"
#include "src/window/host_window.h"

namespace vireo {

LifecycleWindowList::LifecycleWindowList(AppLifecycle* lifecycle)
    : lifecycle_(lifecycle) {
  WindowRegistry::GetInstance()->AddObserver(this);
  lifecycle_->SetWindowList(this);
}

LifecycleWindowList::~LifecycleWindowList() {
  // The lifecycle drops its pointer first, so it cannot reach this list while it is being taken
  // apart.
  lifecycle_->SetWindowList(nullptr);
  WindowRegistry::GetInstance()->RemoveObserver(this);
}

bool LifecycleWindowList::IsEmpty() const {
  return WindowRegistry::GetInstance()->IsEmpty();
}

void LifecycleWindowList::CloseAll() {
  WindowRegistry::GetInstance()->CloseAll();
}

void LifecycleWindowList::FocusFirstVisible() {
  for (HostWindow* window : WindowRegistry::GetInstance()->GetWindows()) {
    if (window->IsVisible()) {
      window->Focus(true);
      return;
    }
  }
}

std::vector<HWND> LifecycleWindowList::GetNativeWindows() const {
  std::vector<HWND> handles;
  for (HostWindow* window : WindowRegistry::GetInstance()->GetWindows()) {
    // A window without a native handle is skipped, so the result can be shorter than the
    // registry's list.
    if (HWND hwnd = window->GetAcceleratedWidget()) {
      handles.push_back(hwnd);
    }
  }
  return handles;
}

void LifecycleWindowList::OnWindowCloseCancelled(HostWindow* window) {
  lifecycle_->OnWindowCloseCancelled(window);
}

void LifecycleWindowList::OnAllWindowsClosed() {
  lifecycle_->OnAllWindowsClosed();
}

}  // namespace vireo
