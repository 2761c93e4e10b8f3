#ifndef SRC_RENDERER_RENDERER_SCHEMES_H_
#define SRC_RENDERER_RENDERER_SCHEMES_H_

#include <string>
#include <vector>

namespace base {
class CommandLine;
}  // namespace base

namespace vireo {

// The schemes of one privileged-scheme switch: split on ",", each piece
// trimmed of blanks, empty pieces dropped.
std::vector<std::string> ReadSchemeSwitch(const base::CommandLine& command_line,
                                          const char* name);

// At the renderer client's construction: the service-worker, standard
// (type 2), CORS-enabled, streaming and secure scheme switches, in that
// order, into the URL and media layers.
void RegisterPrivilegedSchemes(const base::CommandLine& command_line);

// At the render thread's start: the runtime's own schemes' policies, then
// the fetch, service-worker, CSP-bypassing and code-cache switches, and
// the file scheme's privileges when the build grants them.
void ApplySchemePolicies(const base::CommandLine& command_line);

// At the render thread's start: the browser's application user-model id,
// when the switch carries one.
void ApplyAppUserModelId(const base::CommandLine& command_line);

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_SCHEMES_H_
