#ifndef SRC_BRIDGE_NODE_ARGUMENTS_H_
#define SRC_BRIDGE_NODE_ARGUMENTS_H_

#include <node.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/bridge/node_runtime_host_kind.h"

// What of the command line and the environment reaches Node.js, and the
// flags Node.js is started with per host kind. Usable without a host.

namespace vireo {

enum class InspectorArguments { kAllowed, kRefused };
enum class NodeOptionsEnv { kAllowed, kRemoved };
enum class AppPackaging { kPackaged, kUnpackaged };

// Node's argument vector for `args` (the process's arguments, executable
// first): "vireo", then each argument whose option name is allowed, in
// order, then for renderers and workers the option that turns off Node's
// own fetch.
std::vector<std::string> BuildNodeArguments(
    NodeRuntimeKind kind,
    const std::vector<std::string>& args,
    InspectorArguments inspector);
// The same for the current process's command line and build flag 4.
std::vector<std::string> BuildNodeArguments(NodeRuntimeKind kind);

// The value to leave in NODE_OPTIONS: the options of `value` that may be
// taken from the environment, each followed by one space. `value` is split
// the way Node.js splits it (double quotes group, a backslash inside quotes
// escapes), so quoting cannot hide an option; kept options are quoted again
// where needed. Each dropped option is logged. A value that Node.js could
// not split yields the empty text.
std::string FilterNodeOptions(std::string_view value, AppPackaging packaging);

// `value` split as Node.js splits NODE_OPTIONS; false when it cannot be.
bool SplitNodeOptions(std::string_view value, std::vector<std::string>* out);

// Flags for `node::InitializeOncePerProcess`.
node::ProcessInitializationFlags::Flags ProcessInitializationFlagsFor(
    NodeRuntimeKind kind,
    NodeOptionsEnv node_options);
// Flags for `node::CreateEnvironment`.
node::EnvironmentFlags::Flags EnvironmentFlagsFor(NodeRuntimeKind kind,
                                                  InspectorArguments inspector);

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_ARGUMENTS_H_
