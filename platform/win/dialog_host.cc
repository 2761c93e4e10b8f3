/*
 * Tracks open dialogs as handles in one process-wide state behind a single lock and condition
 * variable. A dialog's thread creates a window, blocks until its check holds or its dialogs are
 * ended, then destroys the window. Other threads post messages or change state and then wake the
 * waiters, which check again. Checks and change callbacks run with the lock held, so they read the
 * state directly and must not call a function that takes the lock.
 */
#include "platform/win/dialog_host.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "platform/base/no_destructor.h"

namespace {

// Far from the window world's handles.
constexpr uintptr_t kFirstDialogHandle = 0x7D000000;

struct DialogWindow {
  HWND owner = nullptr;
  std::vector<UINT> posted;
};

struct DialogHostState {
  std::mutex lock;
  std::condition_variable changed;
  // Only counts up, even across a reset, so the handle of a destroyed dialog does not come to name
  // a later one.
  uintptr_t next_handle = kFirstDialogHandle;  // Guarded by `lock`.
  std::map<HWND, DialogWindow> windows;        // Guarded by `lock`.
  std::vector<HWND> order;                     // Guarded by `lock`.
  bool ended = false;                          // Guarded by `lock`.
  std::set<std::thread::id> ended_threads;     // Guarded by `lock`.
  // Whether the test controls answer dialogs. Guarded by `lock`.
  bool held = false;
};

DialogHostState& State() {
  static base::NoDestructor<DialogHostState> state;
  return *state;
}

// Under the lock.
bool EndedForCallingThread(const DialogHostState& state) {
  return state.ended ||
         state.ended_threads.count(std::this_thread::get_id()) > 0;
}

}  // namespace

namespace win {

bool CanShowDialogs() {
  DialogHostState& state = State();
  std::lock_guard guard(state.lock);
  return state.held;
}

HWND CreateDialogWindow(HWND owner) {
  DialogHostState& state = State();
  HWND dialog;
  {
    std::lock_guard guard(state.lock);
    dialog = reinterpret_cast<HWND>(state.next_handle++);
    state.windows[dialog].owner = owner;
    state.order.push_back(dialog);
  }
  state.changed.notify_all();
  return dialog;
}

void DestroyDialogWindow(HWND dialog) {
  DialogHostState& state = State();
  {
    std::lock_guard guard(state.lock);
    state.windows.erase(dialog);
    std::erase(state.order, dialog);
  }
  state.changed.notify_all();
}

bool PostToDialogWindow(HWND dialog, UINT message) {
  DialogHostState& state = State();
  {
    std::lock_guard guard(state.lock);
    auto it = state.windows.find(dialog);
    if (it == state.windows.end()) {
      return false;
    }
    it->second.posted.push_back(message);
  }
  state.changed.notify_all();
  return true;
}

// Takes no lock itself: the caller's wait already holds this non-recursive mutex, and locking it
// again on the same thread could deadlock.
bool TakePostedDialogMessage(HWND dialog, UINT message) {
  // Called from inside a `ready` check, under the lock.
  DialogHostState& state = State();
  auto it = state.windows.find(dialog);
  if (it == state.windows.end()) {
    return false;
  }
  std::vector<UINT>& posted = it->second.posted;
  auto found = std::find(posted.begin(), posted.end(), message);
  if (found == posted.end()) {
    return false;
  }
  // Removes one occurrence only: if the same message was posted twice, the second stays queued for
  // the next call.
  posted.erase(found);
  return true;
}

bool WaitForDialogChange(const std::function<bool()>& ready) {
  DialogHostState& state = State();
  std::unique_lock hold(state.lock);
  // The ended test comes first, so once the dialogs are ended `ready` is not run and cannot
  // consume a message or an answer.
  state.changed.wait(hold,
                     [&] { return EndedForCallingThread(state) || ready(); });
  // The lock is still held here, so this sees the same state that finished the wait.
  return !EndedForCallingThread(state);
}

void NotifyDialogChange() {
  // The empty locked block below matters: a waiter that has just found its check false holds the
  // lock until it sleeps, so passing through the lock first keeps the notification from falling
  // between the check and the sleep.
  DialogHostState& state = State();
  { std::lock_guard guard(state.lock); }
  state.changed.notify_all();
}

void ChangeDialogState(const std::function<void()>& change) {
  DialogHostState& state = State();
  {
    std::lock_guard guard(state.lock);
    change();
  }
  state.changed.notify_all();
}

void EndOpenDialogs() {
  // The flag stays set until a reset, which is how dialogs shown later end at once too.
  ChangeDialogState([] { State().ended = true; });
}

bool DialogsEnded() {
  DialogHostState& state = State();
  std::lock_guard guard(state.lock);
  return state.ended;
}

void EndDialogsOfThread(std::thread::id thread) {
  ChangeDialogState([&] { State().ended_threads.insert(thread); });
}

void ResumeDialogsOfThread(std::thread::id thread) {
  ChangeDialogState([&] { State().ended_threads.erase(thread); });
}

#if defined(VIREO_TESTING)
void HoldDialogsForTesting() {
  ChangeDialogState([] { State().held = true; });
}

bool IsOwnerDisabledByDialogForTesting(HWND owner) {
  DialogHostState& state = State();
  std::lock_guard guard(state.lock);
  // A null `owner` answers false even though dialogs without an owner store null in their entry.
  return owner && std::any_of(state.windows.begin(), state.windows.end(),
                              [&](const auto& entry) {
                                return entry.second.owner == owner;
                              });
}

std::vector<HWND> OpenDialogWindowsForTesting() {
  DialogHostState& state = State();
  std::lock_guard guard(state.lock);
  return state.order;
}

bool WaitForDialogConditionForTesting(const std::function<bool()>& ready) {
  DialogHostState& state = State();
  std::unique_lock hold(state.lock);
  // Unlike a dialog's own wait, this one ignores ended dialogs; only `ready` or the timeout
  // finishes it.
  return state.changed.wait_for(hold, std::chrono::seconds(5), ready);
}

bool WaitForOpenDialogWindowsForTesting(size_t count) {
  return WaitForDialogConditionForTesting(
      [&] { return State().windows.size() >= count; });
}

void ResetDialogHostForTesting() {
  ChangeDialogState([] {
    DialogHostState& state = State();
    state.windows.clear();
    state.order.clear();
    state.ended = false;
    state.ended_threads.clear();
    state.held = true;
  });
}
#endif

}  // namespace win
