#include "src/bridge/node_arguments.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/base/command_line.h"
#include "platform/base/logging.h"
#include "src/bridge/node_names.h"
#include "src/common/build_flags.h"
#include "src/common/product_info.h"

namespace vireo {

namespace {

// Each table is sorted: names are found by binary search.

// Options that start Node's inspector; passed only with build flag 4.
constexpr std::array<std::string_view, 9> kInspectorOptions = {
    "--debug",        "--debug-brk",           "--debug-port",
    "--inspect",      "--inspect-brk",         "--inspect-brk-node",
    "--inspect-port", "--inspect-publish-uid", "--inspect-wait",
};

// Options the command line may give Node.js: network and TLS limits.
constexpr std::array<std::string_view, 10> kAllowedOptions = {
    "--enable-fips",
    "--force-fips",
    "--max-http-header-size",
    "--openssl-config",
    "--openssl-legacy-provider",
    "--secure-heap",
    "--secure-heap-min",
    "--tls-cipher-list",
    "--use-bundled-ca",
    "--use-openssl-ca",
};

// The only options NODE_OPTIONS may carry into a packaged application.
constexpr std::array<std::string_view, 2> kPackagedAppOptions = {
    "--max-http-header-size",
    "--openssl-legacy-provider",
};

// Options NODE_OPTIONS may never carry: each would run code of the
// environment's choosing inside the application, or change the TLS set-up
// the engine owns.
constexpr std::array<std::string_view, 11> kRefusedOptions = {
    "--enable-fips",
    "--experimental-loader",
    "--force-fips",
    "--import",
    "--loader",
    "--openssl-config",
    "--require",
    "--secure-heap",
    "--use-bundled-ca",
    "--use-openssl-ca",
    "-r",
};

template <size_t N>
constexpr bool IsSorted(const std::array<std::string_view, N>& table) {
  for (size_t i = 1; i < N; ++i) {
    if (!(table[i - 1] < table[i])) {
      return false;
    }
  }
  return true;
}
static_assert(IsSorted(kInspectorOptions));
static_assert(IsSorted(kAllowedOptions));
static_assert(IsSorted(kPackagedAppOptions));
static_assert(IsSorted(kRefusedOptions));

template <size_t N>
bool Contains(const std::array<std::string_view, N>& table,
              std::string_view name) {
  return std::binary_search(table.begin(), table.end(), name);
}

// The option name of `arg` as Node.js reads it: the text before the first
// '=', with '_' read as '-' in a long option.
std::string OptionName(std::string_view arg) {
  std::string name(arg.substr(0, arg.find('=')));
  if (name.starts_with("--")) {
    std::replace(name.begin() + 2, name.end(), '_', '-');
  }
  return name;
}

// `option` as NODE_OPTIONS must hold it for Node.js to split it back into
// the same text.
std::string QuoteNodeOption(std::string_view option) {
  if (option.find_first_of(" \"\\") == std::string_view::npos) {
    return std::string(option);
  }
  std::string quoted = "\"";
  for (char c : option) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Whether `option` is an option name without its value, so that a plain
// token after it is its value.
bool TakesNextToken(std::string_view option) {
  return option.find('=') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> BuildNodeArguments(
    NodeRuntimeKind kind,
    const std::vector<std::string>& args,
    InspectorArguments inspector) {
  std::vector<std::string> result = {kProductNameLowerCase};
  for (const std::string& arg : args) {
    const std::string name = OptionName(arg);
    bool passes = false;
    if (Contains(kInspectorOptions, name)) {
      passes = inspector == InspectorArguments::kAllowed;
    } else {
      passes = Contains(kAllowedOptions, name) || arg == kEndOfOptions;
    }
    if (passes) {
      result.push_back(arg);
    }
  }
  if (kind == NodeRuntimeKind::kRenderer || kind == NodeRuntimeKind::kWorker) {
    result.push_back(kNoFetchOption);
  }
  return result;
}

std::vector<std::string> BuildNodeArguments(NodeRuntimeKind kind) {
  return BuildNodeArguments(
      kind, base::CommandLine::ForCurrentProcess()->argv(),
      BuildFlagAllowsNodeInspectArguments() ? InspectorArguments::kAllowed
                                            : InspectorArguments::kRefused);
}

bool SplitNodeOptions(std::string_view value, std::vector<std::string>* out) {
  out->clear();
  bool in_quotes = false;
  bool starts_new = true;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && in_quotes) {
      if (i + 1 == value.size()) {
        return false;
      }
      c = value[++i];
    } else if (c == ' ' && !in_quotes) {
      starts_new = true;
      continue;
    } else if (c == '"') {
      in_quotes = !in_quotes;
      continue;
    }
    if (starts_new) {
      out->emplace_back();
      starts_new = false;
    }
    out->back() += c;
  }
  return !in_quotes;
}

std::string FilterNodeOptions(std::string_view value, AppPackaging packaging) {
  std::vector<std::string> options;
  if (!SplitNodeOptions(value, &options)) {
    LOG(ERROR) << kUnparsableNodeOptionsError;
    return std::string();
  }
  std::string result;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    const std::string name = OptionName(option);
    bool dropped = false;
    if (packaging == AppPackaging::kPackaged &&
        !Contains(kPackagedAppOptions, name)) {
      LOG(ERROR) << kPackagedOptionError << kPackagedOptionErrorTail;
      dropped = true;
    } else if (Contains(kRefusedOptions, name)) {
      LOG(ERROR) << kRefusedOptionError << name << kRefusedOptionErrorTail;
      dropped = true;
    }
    if (!dropped) {
      result += QuoteNodeOption(option);
      result += ' ';
      continue;
    }
    // A dropped option's value, given as the next token, goes with it.
    if (TakesNextToken(option) && i + 1 < options.size() &&
        !options[i + 1].starts_with('-')) {
      ++i;
    }
  }
  return result;
}

node::ProcessInitializationFlags::Flags ProcessInitializationFlagsFor(
    NodeRuntimeKind kind,
    NodeOptionsEnv node_options) {
  namespace flags = node::ProcessInitializationFlags;
  // V8 and its platform are the isolate host's; Node.js must not set them up
  // a second time. Node's default signal handling would also enable V8's
  // WebAssembly trap handler, which V8 refuses once initialised: the engine
  // keeps the signal handlers of every kind.
  uint64_t value = flags::kNoInitializeV8 | flags::kNoInitializeNodeV8Platform |
                   flags::kNoDefaultSignalHandling;
  if (kind != NodeRuntimeKind::kUtility) {
    value |= flags::kEnableStdioInheritance;
  }
  if (node_options == NodeOptionsEnv::kRemoved) {
    value |= flags::kDisableNodeOptionsEnv;
  }
  return static_cast<flags::Flags>(value);
}

node::EnvironmentFlags::Flags EnvironmentFlagsFor(
    NodeRuntimeKind kind,
    InspectorArguments inspector) {
  namespace flags = node::EnvironmentFlags;
  // Node's default flags also make the environment own the inspector, which
  // installs the debug-signal trigger; without inspector arguments only the
  // process state is owned.
  uint64_t value = inspector == InspectorArguments::kAllowed
                       ? flags::kDefaultFlags
                       : flags::kOwnsProcessState;
  if (kind == NodeRuntimeKind::kWorker) {
    // A worker shares its process with the page's environment, which owns
    // the process state; as in Node's own worker threads, process-wide
    // changes and tracing are the page's.
    if (value & flags::kDefaultFlags) {
      value = (value & ~static_cast<uint64_t>(flags::kDefaultFlags)) |
              flags::kOwnsInspector;
    }
    value &= ~static_cast<uint64_t>(flags::kOwnsProcessState);
  }
  value |= flags::kHideConsoleWindows | flags::kNoGlobalSearchPaths;
  if (kind == NodeRuntimeKind::kRenderer || kind == NodeRuntimeKind::kWorker) {
    // The page's engine brings its own module loader, globals and inspector.
    value |= flags::kNoRegisterESMLoader | flags::kNoBrowserGlobals |
             flags::kNoCreateInspector;
  }
  return static_cast<flags::Flags>(value);
}

}  // namespace vireo
