/*
 * Keeps one process-wide list of listeners, which scoped objects join on construction and leave on
 * destruction. A notice walks that list synchronously.
 */
#include "platform/ui/gfx/sys_color_change_listener.h"

#include "platform/base/observer_list.h"

namespace gfx {
namespace {

base::ObserverList<SysColorChangeListener>& Listeners() {
  // Created on first use and never deleted, so a scoped listener destroyed during process exit
  // still finds the list.
  static auto* listeners = new base::ObserverList<SysColorChangeListener>;
  return *listeners;
}

}  // namespace

ScopedSysColorChangeListener::ScopedSysColorChangeListener(
    SysColorChangeListener* listener)
    : listener_(listener) {
  Listeners().AddObserver(listener_);
}

ScopedSysColorChangeListener::~ScopedSysColorChangeListener() {
  Listeners().RemoveObserver(listener_);
}

#if defined(VIREO_TESTING)
void NotifySysColorChangeForTesting() {
  for (SysColorChangeListener& listener : Listeners()) {
    listener.OnSysColorChange();
  }
}

int SysColorChangeListenerCountForTesting() {
  int count = 0;
  for (SysColorChangeListener& listener : Listeners()) {
    (void)listener;
    ++count;
  }
  return count;
}
#endif

}  // namespace gfx
