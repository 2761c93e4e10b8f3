#ifndef PLATFORM_WIN_DIALOG_HOST_H_
#define PLATFORM_WIN_DIALOG_HOST_H_

#include <functional>
#include <thread>
#include <vector>

#include "platform/win/windows_types.h"

// Dialog windows of this build: the common dialogs' own windows. Each is a
// handle of its own range, made by the thread that shows the dialog; while
// it lives its owner counts as disabled, and a message posted to it (only
// WM_CLOSE matters) waits for the dialog's thread to take it. Thread-safe.
// Nothing is drawn; tests script the dialogs through their controls.
//
// With nothing drawn there is no desktop to show a dialog on, whatever
// display server runs: only the test controls can answer one, and only once
// a test holds the dialogs. A dialog nobody can answer fails at once with
// `kDialogNotShown` instead of waiting for ever.

namespace win {

// What a dialog that cannot be shown fails with
// (HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)).
inline constexpr HRESULT kDialogNotShown = static_cast<HRESULT>(0x80070032);

// Whether a dialog shown now can be answered (see above).
bool CanShowDialogs();

// A new dialog window owned by `owner` (null: no owner).
HWND CreateDialogWindow(HWND owner);
// Forgets the window and gives its owner back one enable.
void DestroyDialogWindow(HWND dialog);
// Queues `message` for the dialog; false when `dialog` is no live dialog
// window.
bool PostToDialogWindow(HWND dialog, UINT message);
// Whether a message was posted to `dialog` and not yet taken; takes it.
bool TakePostedDialogMessage(HWND dialog, UINT message);

// Blocks the calling dialog thread until `ready` answers true (checked under
// the dialogs' lock, again after every change of any dialog) or until the
// dialogs, or those of the calling thread, are ended; false for the latter.
// `ready` must not call back here.
bool WaitForDialogChange(const std::function<bool()>& ready);
// Wakes every waiting dialog to check again; stand-ins call it after they
// changed what a `ready` reads (under no lock of theirs).
void NotifyDialogChange();
// Runs `change` under the dialogs' lock, then wakes the waiting dialogs.
void ChangeDialogState(const std::function<void()>& change);

// Ends every open dialog as closed without a choice, and every later one at
// once: the process is shutting down and its dialog threads must end.
void EndOpenDialogs();
bool DialogsEnded();

// Ends the dialogs `thread` shows, and those it shows later, as closed
// without a choice until `ResumeDialogsOfThread`: a blocking dialog must
// give its thread back to the task that comes next (a quit signal's). Any
// thread, not a signal handler.
void EndDialogsOfThread(std::thread::id thread);
void ResumeDialogsOfThread(std::thread::id thread);

#if defined(VIREO_TESTING)
// From now on dialogs wait for the test controls' answers.
void HoldDialogsForTesting();
// Whether an open dialog owns `owner`.
bool IsOwnerDisabledByDialogForTesting(HWND owner);
// The open dialog windows, oldest first.
std::vector<HWND> OpenDialogWindowsForTesting();
// Blocks until `ready` answers true, checked as in `WaitForDialogChange`
// (true), or about five seconds pass (false).
bool WaitForDialogConditionForTesting(const std::function<bool()>& ready);
// Blocks until `count` dialog windows are open at once (true), or about
// five seconds pass (false).
bool WaitForOpenDialogWindowsForTesting(size_t count);
// Forgets every dialog window and ended thread, and lets dialogs wait
// again, held for the test controls.
void ResetDialogHostForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_DIALOG_HOST_H_
