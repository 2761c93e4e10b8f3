/*
 * Keeps one process-wide list of observers and passes child process events on to it. Adding and
 * removing change the list; each notify function walks it and calls the matching method with the
 * caller's data, before returning. Nothing is stored or replayed, so an observer added after an
 * event does not hear of it.
 */
#include "platform/content/public/browser/browser_child_process_observer.h"

#include "platform/base/no_destructor.h"
#include "platform/base/observer_list.h"

namespace content {
namespace {

base::ObserverList<BrowserChildProcessObserver>& Observers() {
  // Built on first use and never destroyed, so observers can still remove themselves late in
  // process exit.
  static base::NoDestructor<base::ObserverList<BrowserChildProcessObserver>>
      observers;
  return *observers;
}

}  // namespace

// static
void BrowserChildProcessObserver::Add(BrowserChildProcessObserver* observer) {
  // The list takes no ownership: an observer must be removed before it is destroyed.
  Observers().AddObserver(observer);
}

// static
void BrowserChildProcessObserver::Remove(
    BrowserChildProcessObserver* observer) {
  Observers().RemoveObserver(observer);
}

void NotifyChildProcessLaunchedAndConnected(const ChildProcessData& data) {
  for (BrowserChildProcessObserver& observer : Observers()) {
    observer.BrowserChildProcessLaunchedAndConnected(data);
  }
}

void NotifyChildProcessHostDisconnected(const ChildProcessData& data) {
  for (BrowserChildProcessObserver& observer : Observers()) {
    observer.BrowserChildProcessHostDisconnected(data);
  }
}

void NotifyChildProcessCrashed(const ChildProcessData& data,
                               const ChildProcessTerminationInfo& info) {
  for (BrowserChildProcessObserver& observer : Observers()) {
    observer.BrowserChildProcessCrashed(data, info);
  }
}

void NotifyChildProcessKilled(const ChildProcessData& data,
                              const ChildProcessTerminationInfo& info) {
  for (BrowserChildProcessObserver& observer : Observers()) {
    observer.BrowserChildProcessKilled(data, info);
  }
}

}  // namespace content
