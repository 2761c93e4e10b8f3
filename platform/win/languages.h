#ifndef PLATFORM_WIN_LANGUAGES_H_
#define PLATFORM_WIN_LANGUAGES_H_

#include <string>
#include <vector>

#include "platform/win/windows_types.h"

// The user's preferred languages. This build takes them from the user's
// locale settings: the colon-separated LANGUAGE, else the first of LC_ALL,
// LC_MESSAGES and LANG that is set, each locale ("fr_FR.UTF-8@euro")
// turned into a language tag ("fr-FR") with ICU; "C" and "POSIX" are
// "en-US", and so is a user with no setting. Both the globalization
// preferences (winrt.h) and the thread's interface languages below answer
// this list unless a test sets either.

inline constexpr DWORD MUI_LANGUAGE_ID = 0x4;
inline constexpr DWORD MUI_LANGUAGE_NAME = 0x8;
inline constexpr DWORD MUI_MERGE_SYSTEM_FALLBACK = 0x10;
inline constexpr DWORD MUI_MERGE_USER_FALLBACK = 0x20;

// Writes the thread's preferred interface languages as names, each ended
// by a NUL and the list by one more, into `buffer` of `*buffer_chars`
// characters; with `buffer` null (or `*buffer_chars` 0) only the size
// needed is answered. FALSE with ERROR_INSUFFICIENT_BUFFER when it does
// not fit, ERROR_INVALID_PARAMETER without MUI_LANGUAGE_NAME.
BOOL GetThreadPreferredUILanguages(DWORD flags,
                                   ULONG* count,
                                   WCHAR* buffer,
                                   ULONG* buffer_chars);

// How long the caret stays on, and then off, in milliseconds; 530 unless a
// test sets it. INFINITE (0xFFFFFFFF) when the caret does not blink.
UINT GetCaretBlinkTime();

namespace win {

// The language tags of the user's locale settings, as described above.
std::vector<std::u16string> LanguagesOfLocaleSettings();

#if defined(VIREO_TESTING)
// Replaces the list the globalization preferences answer, or the thread's
// interface languages; `reset` gives the locale settings' list back.
void SetGlobalizationLanguagesForTesting(std::vector<std::u16string> list);
void SetThreadUILanguagesForTesting(std::vector<std::u16string> list);
// Makes the globalization-preferences class unknown to the runtime.
void SetGlobalizationClassAvailableForTesting(bool available);
void SetCaretBlinkTimeForTesting(UINT milliseconds);
void ResetLanguagesForTesting();
#endif

// For the stand-in's own parts.
bool GlobalizationClassAvailable();
std::vector<std::u16string> GlobalizationLanguages();

}  // namespace win

#endif  // PLATFORM_WIN_LANGUAGES_H_
