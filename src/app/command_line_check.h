#ifndef SRC_APP_COMMAND_LINE_CHECK_H_
#define SRC_APP_COMMAND_LINE_CHECK_H_

#include <string>
#include <vector>

namespace vireo {

// True when no argument follows a URL-like argument, other than after "--":
// an operating system's protocol launch puts the URL last, and whatever a
// page places after it must not reach the command line as switches. An
// argument is URL-like when its first ':' stands at index 2 or later, its
// first character is a letter and nothing before the ':' is blank. `args`
// are the arguments in the order the process received them.
bool ValidateCommandLineUrls(const std::vector<std::u16string>& args);

}  // namespace vireo

#endif  // SRC_APP_COMMAND_LINE_CHECK_H_
