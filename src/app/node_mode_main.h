#ifndef SRC_APP_NODE_MODE_MAIN_H_
#define SRC_APP_NODE_MODE_MAIN_H_

#include <string>
#include <string_view>
#include <vector>

namespace vireo {

// Runs the executable as a plain Node.js process (script-runtime mode) and
// returns its exit code: Node's, 9 for a refused Node option, or 1 when the
// loop reports none. Runs on the main thread; the entry has created the
// at-exit manager and initialised ICU.
int NodeModeMain();

// The exit code for a Node option this mode refuses.
inline constexpr int kRefusedNodeOptionExitCode = 9;

// The first argument whose option name (the text before the first '=') is
// one this mode refuses, or empty. Every argument counts, those meant for
// the script too.
std::string_view FindRefusedNodeOption(const std::vector<std::string>& args);

}  // namespace vireo

#endif  // SRC_APP_NODE_MODE_MAIN_H_
