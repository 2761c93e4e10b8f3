#ifndef PLATFORM_WIN_COMMAND_LINE_INTERNAL_H_
#define PLATFORM_WIN_COMMAND_LINE_INTERNAL_H_

#include <string>
#include <string_view>

namespace win::internal {

// Builds the command-line text from arguments as the kernel lists them for
// a process: UTF-8, each ended by a NUL (the last one's NUL may be missing
// when a process rewrote its arguments).
std::u16string CommandLineFromArgumentBytes(std::string_view bytes);

}  // namespace win::internal

#endif  // PLATFORM_WIN_COMMAND_LINE_INTERNAL_H_
