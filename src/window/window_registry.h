#ifndef SRC_WINDOW_WINDOW_REGISTRY_H_
#define SRC_WINDOW_WINDOW_REGISTRY_H_

#include <vector>

#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/threading/thread_checker.h"

namespace vireo {

class HostWindow;

// Learns how the list of windows changes. Every operation does nothing by
// default.
class WindowRegistryObserver : public base::CheckedObserver {
 public:
  // A close of `window` was refused or prevented.
  virtual void OnWindowCloseCancelled(HostWindow* /*window*/) {}
  // The list became empty through a removal.
  virtual void OnAllWindowsClosed() {}
};

// The list of every live host window of the browser process, in the order
// they were created. Process-wide, never freed; lives on the UI thread.
class WindowRegistry {
 public:
  static WindowRegistry* GetInstance();

  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // Called by each window at the end of its constructor and at its
  // destroyed notice. `window` stays valid until removed.
  void Add(HostWindow* window);
  void Remove(HostWindow* window);
  // Tells the observers that closing `window` was refused or prevented.
  void NotifyCloseCancelled(HostWindow* window);

  // A copy of the list.
  std::vector<HostWindow*> GetWindows() const;
  bool IsEmpty() const;
  // Asks every window listed now to close, each through its own close
  // request; a window that died meanwhile, or already gave its destroyed
  // notice, is not asked.
  void CloseAll();

  void AddObserver(WindowRegistryObserver* observer);
  void RemoveObserver(WindowRegistryObserver* observer);

 private:
  WindowRegistry();
  ~WindowRegistry();

  THREAD_CHECKER(thread_checker_);
  std::vector<HostWindow*> windows_;  // Not owned; each removes itself.
  base::ObserverList<WindowRegistryObserver> observers_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_REGISTRY_H_
