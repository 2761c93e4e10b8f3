#ifndef PLATFORM_UI_BASE_ACCELERATORS_GLOBAL_HOTKEY_LISTENER_H_
#define PLATFORM_UI_BASE_ACCELERATORS_GLOBAL_HOTKEY_LISTENER_H_

#include <map>
#include <string>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/ui/base/accelerators/accelerator.h"

namespace ui {

// The process-wide holder of system-wide hotkeys. On this machine no
// hotkey reaches the system: it keeps which observer holds which key,
// refuses keys that test controls say another program holds, journals
// every call ("hotkeys.register(Ctrl+A)") and delivers presses that test
// controls inject. UI thread only.
class GlobalHotkeyListener {
 public:
  class Observer {
   public:
    virtual void OnKeyPressed(const Accelerator& accelerator) = 0;

   protected:
    virtual ~Observer() = default;
  };

  // The listener, made on first use; null where the platform has none.
  static GlobalHotkeyListener* Get();

  GlobalHotkeyListener(const GlobalHotkeyListener&) = delete;
  GlobalHotkeyListener& operator=(const GlobalHotkeyListener&) = delete;

  // True when the listener now holds the key for `observer`: false when
  // another observer or another program holds it. `observer` is kept until
  // it unregisters.
  bool Register(const Accelerator& accelerator, Observer* observer);
  void Unregister(const Accelerator& accelerator, Observer* observer);
  void UnregisterAll(Observer* observer);

#if defined(VIREO_TESTING)
  // With `absent`, `Get` answers null.
  static void SetAbsentForTesting(bool absent);
  // Another program holds the key, or lets it go.
  void SetHeldElsewhereForTesting(const Accelerator& accelerator, bool held);
  // The user presses the key: its holder hears it now. False when no one
  // here holds it.
  bool PressForTesting(const Accelerator& accelerator);
  // A press the system queued for the key's holder of this moment; it is
  // delivered by `DeliverQueuedPressesForTesting` even when the key has been
  // unregistered since, as a queued system message would be. False when no
  // one holds it.
  bool QueuePressForTesting(const Accelerator& accelerator);
  void DeliverQueuedPressesForTesting();
  bool IsRegisteredForTesting(const Accelerator& accelerator) const;
#endif

 private:
  struct QueuedPress {
    Accelerator accelerator;
    Observer* observer;
  };

  GlobalHotkeyListener();
  ~GlobalHotkeyListener();

  std::map<Accelerator, Observer*> hotkeys_;
  std::map<Accelerator, bool> held_elsewhere_;
  std::vector<QueuedPress> queued_presses_;
  THREAD_CHECKER(thread_checker_);
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_ACCELERATORS_GLOBAL_HOTKEY_LISTENER_H_
