#ifndef PLATFORM_WIN_COMMAND_LINE_H_
#define PLATFORM_WIN_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/windows_types.h"

// The process's command-line text, built once from the real arguments of
// this process, each quoted so that `CommandLineToArgvW` gives them back
// unchanged. The buffer lives for the process; callers must not free it.
LPWSTR GetCommandLineW();

// Splits `text` by the Windows rules into one block holding the pointer
// array (null-terminated) and the strings; free it with `LocalFree`. An empty
// text gives one argument, the path of the running executable. Returns null,
// leaving `*count` untouched, when `text` or `count` is null or memory runs
// out.
LPWSTR* CommandLineToArgvW(LPCWSTR text, int* count);

// Frees a block returned by `CommandLineToArgvW`. Returns null on success;
// null is accepted.
HLOCAL LocalFree(HLOCAL memory);

namespace win {

// Quotes one argument (not the program) so that splitting gives it back
// unchanged; an argument needing no quotes is returned as it is.
std::u16string QuoteArgumentForCommandLine(std::u16string_view argument);

// Joins a program and its arguments into a command-line text. The program
// is quoted by its own rule: in quotes when it holds a space or tab, and
// without quote characters, which a Windows path cannot hold.
std::u16string JoinArgumentsForCommandLine(
    const std::vector<std::u16string>& arguments);

#if defined(VIREO_TESTING)
// Makes the next `CommandLineToArgvW` call fail as if out of memory.
void FailNextCommandLineSplitForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_COMMAND_LINE_H_
