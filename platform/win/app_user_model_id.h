#ifndef PLATFORM_WIN_APP_USER_MODEL_ID_H_
#define PLATFORM_WIN_APP_USER_MODEL_ID_H_

#include <string>
#include <vector>

#include "platform/win/windows_types.h"

// The process's explicit application user-model id, by which the shell
// groups taskbar buttons, jump lists and recent documents. This build keeps
// it in process state.

// Stores a copy of `id`; E_INVALIDARG for a null or empty id, or one longer
// than the shell's 128-character limit.
HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR id);
// Hands out a copy of the stored id, to be freed with `CoTaskMemFree`;
// E_FAIL and a null `*id` when none was set, E_INVALIDARG for a null `id`.
HRESULT GetCurrentProcessExplicitAppUserModelID(LPWSTR* id);
// The task allocator; `CoTaskMemFree` of null does nothing.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* memory);

namespace win {

#if defined(VIREO_TESTING)
// Every id stored so far, in order, and how often the id was read.
struct AppUserModelIdJournal {
  std::vector<std::u16string> stored;
  int reads = 0;
};
const AppUserModelIdJournal& GetAppUserModelIdJournalForTesting();
// Forgets the id and the journal.
void ResetAppUserModelIdForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_APP_USER_MODEL_ID_H_
