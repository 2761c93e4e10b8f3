#include "src/window/window_registry.h"

#include <algorithm>

#include "platform/base/check.h"
#include "src/window/host_window.h"

namespace vireo {

// static
WindowRegistry* WindowRegistry::GetInstance() {
  // Never destroyed: windows may still leave it during exit.
  static WindowRegistry* const registry = new WindowRegistry();
  return registry;
}

WindowRegistry::WindowRegistry() = default;

WindowRegistry::~WindowRegistry() = default;

void WindowRegistry::AddWindow(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(window);
  CHECK(!Contains(window)) << "window listed twice";
  windows_.push_back(window);
}

void WindowRegistry::RemoveWindow(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) {
    return;
  }
  windows_.erase(it);
  if (!windows_.empty()) {
    return;
  }
  for (WindowRegistryObserver& observer : observers_) {
    observer.OnAllWindowsClosed();
  }
}

void WindowRegistry::NotifyWindowCloseCancelled(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (WindowRegistryObserver& observer : observers_) {
    observer.OnWindowCloseCancelled(window);
  }
}

std::vector<HostWindow*> WindowRegistry::Snapshot() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return windows_;
}

bool WindowRegistry::IsEmpty() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return windows_.empty();
}

void WindowRegistry::CloseAll() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (HostWindow* window : Snapshot()) {
    // An earlier window's close may have closed this one.
    if (Contains(window)) {
      window->Close();
    }
  }
}

void WindowRegistry::AddObserver(WindowRegistryObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.AddObserver(observer);
}

void WindowRegistry::RemoveObserver(WindowRegistryObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.RemoveObserver(observer);
}

bool WindowRegistry::Contains(const HostWindow* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

}  // namespace vireo
