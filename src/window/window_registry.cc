/*
 * Holds raw pointers to the open windows and tells observers about refused closes and about the
 * moment the last window leaves. Windows enter through Add and leave through Remove; CloseAll only
 * asks them to close, so the list shrinks when the windows are removed. The list and the observers
 * are used on one thread, which the methods check.
 */
#include "src/window/window_registry.h"

#include <algorithm>

#include "platform/base/check.h"
#include "platform/base/memory/weak_ptr.h"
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

void WindowRegistry::Add(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(window);
  windows_.push_back(window);
}

void WindowRegistry::Remove(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Removing a window that is not listed erases nothing and stops here, so a second Remove on an
  // empty list does not announce OnAllWindowsClosed again.
  if (std::erase(windows_, window) == 0 || !windows_.empty()) {
    return;
  }
  for (WindowRegistryObserver& observer : observers_) {
    observer.OnAllWindowsClosed();
  }
}

void WindowRegistry::NotifyCloseCancelled(HostWindow* window) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (WindowRegistryObserver& observer : observers_) {
    observer.OnWindowCloseCancelled(window);
  }
}

std::vector<HostWindow*> WindowRegistry::GetWindows() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return windows_;
}

bool WindowRegistry::IsEmpty() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return windows_.empty();
}

void WindowRegistry::CloseAll() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Weak first: closing one window may destroy others.
  std::vector<base::WeakPtr<HostWindow>> windows;
  for (HostWindow* window : windows_) {
    windows.push_back(window->GetWeakPtr());
  }
  // The loop walks the copy because Close may lead to Remove, which would shift windows_ under an
  // iterator. Windows added meanwhile are not asked.
  for (const base::WeakPtr<HostWindow>& window : windows) {
    if (window && !window->IsDestroyNotified()) {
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

}  // namespace vireo
