#ifndef PLATFORM_WIN_NAMED_OBJECTS_H_
#define PLATFORM_WIN_NAMED_OBJECTS_H_

#include <string>

#include "platform/win/windows_types.h"

// Named mutexes and the modules loaded in the process, as the system knows
// them by name. This build has neither other processes nor foreign modules:
// a test says which names exist. UI thread only.

inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
using HMODULE = HINSTANCE;

// A handle to a mutex of that name (closed with `CloseHandle`); the last
// error is `ERROR_ALREADY_EXISTS` when another process made it first, else
// 0. Null only when no handle can be had.
HANDLE CreateMutexW(void* attributes, BOOL initial_owner, LPCWSTR name);
// The loaded module of that name; false (and a null module) when none is
// loaded.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);

namespace win {

#if defined(VIREO_TESTING)
// Another process holds a mutex of `name`.
void AddExistingMutexForTesting(const std::u16string& name);
// A module of `name` is loaded in this process.
void AddLoadedModuleForTesting(const std::u16string& name);
// How many times a mutex or module name was asked for.
int NamedObjectQueryCountForTesting();
void ResetNamedObjectsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_NAMED_OBJECTS_H_
