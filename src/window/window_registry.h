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
  // `window` refused to close.
  virtual void OnWindowCloseCancelled(HostWindow* /*window*/) {}
  // The last window left the list.
  virtual void OnAllWindowsClosed() {}
};

// The list of every live host window of the browser process, in the order
// they were created. Process-wide; lives on the UI thread.
class WindowRegistry {
 public:
  static WindowRegistry* GetInstance();

  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // Called by each window as it is created and as it closes. `window` stays
  // valid until removed.
  void AddWindow(HostWindow* window);
  void RemoveWindow(HostWindow* window);
  // Called by a window that refused a request to close.
  void NotifyWindowCloseCancelled(HostWindow* window);

  std::vector<HostWindow*> Snapshot() const;
  bool IsEmpty() const;
  // Asks every window still listed to close; a window that closes meanwhile
  // is not asked.
  void CloseAll();

  void AddObserver(WindowRegistryObserver* observer);
  void RemoveObserver(WindowRegistryObserver* observer);

 private:
  WindowRegistry();
  ~WindowRegistry();

  bool Contains(const HostWindow* window) const;

  THREAD_CHECKER(thread_checker_);
  std::vector<HostWindow*> windows_;  // Not owned; each removes itself.
  base::ObserverList<WindowRegistryObserver> observers_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_REGISTRY_H_
