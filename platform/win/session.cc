/*
 * Keeps the session and power registrations of the process in lists and answers the session id
 * query from a stored value. The functions reach this state through GetSession(), which creates it
 * on first use and never deletes it. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "platform/win/session.h"

#include <algorithm>
#include <vector>

#include "platform/win/process.h"

namespace {

struct Session {
  std::vector<HWND> registered;
  std::vector<HANDLE> suspend_resume;
  std::optional<DWORD> process_session = 1;
  uintptr_t next_registration = 1;
};

Session& GetSession() {
  static Session* session = new Session;
  return *session;
}

}  // namespace

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD /*flags*/) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  // Duplicates are kept: a window registered twice gets each notice twice and needs two unregister
  // calls.
  GetSession().registered.push_back(hwnd);
  return TRUE;
}

BOOL WTSUnRegisterSessionNotification(HWND hwnd) {
  auto& registered = GetSession().registered;
  // IsWindow is not asked here, so a window that is already destroyed can still be taken off the
  // list.
  auto it = std::find(registered.begin(), registered.end(), hwnd);
  if (it == registered.end()) {
    return FALSE;
  }
  registered.erase(it);
  return TRUE;
}

HPOWERNOTIFY RegisterSuspendResumeNotification(HANDLE recipient,
                                               DWORD /*flags*/) {
  GetSession().suspend_resume.push_back(recipient);
  // The counter starts at 1 because a null handle would read as a failed registration.
  return reinterpret_cast<HPOWERNOTIFY>(GetSession().next_registration++);
}

BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY registration) {
  auto& list = GetSession().suspend_resume;
  if (!registration || list.empty()) {
    return FALSE;
  }
  list.pop_back();
  return TRUE;
}

BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  if (!session_id || process_id != GetCurrentProcessId() ||
      !GetSession().process_session) {
    return FALSE;
  }
  *session_id = *GetSession().process_session;
  return TRUE;
}

namespace win {

#if defined(VIREO_TESTING)
void SetProcessSessionIdForTesting(std::optional<DWORD> session_id) {
  GetSession().process_session = session_id;
}

std::vector<LRESULT> DeliverSessionChangeForTesting(WPARAM code,
                                                    DWORD session_id) {
  // A copy: a window may register or unregister while it handles it.
  const std::vector<HWND> registered = GetSession().registered;
  std::vector<LRESULT> results;
  for (HWND hwnd : registered) {
    // Checked at delivery, since an earlier handler may have destroyed this window. Such a window
    // adds no result, so the answers can be fewer than the registrations.
    if (IsWindow(hwnd)) {
      results.push_back(
          SendMessageW(hwnd, WM_WTSSESSION_CHANGE, code, session_id));
    }
  }
  return results;
}

int SessionRegistrationCountForTesting() {
  return static_cast<int>(GetSession().registered.size());
}

int SuspendResumeRegistrationCountForTesting() {
  return static_cast<int>(GetSession().suspend_resume.size());
}
#endif

}  // namespace win
