#ifndef SRC_BRIDGE_NODE_NAMES_H_
#define SRC_BRIDGE_NODE_NAMES_H_

#include <string_view>

// Fixed texts of the Node runtime host: options, environment variables,
// process-object names and log lines. The runtime's script bundles use the
// script-visible ones under the same texts.

namespace vireo {

// Environment variables that Node.js reads during its own start.
inline constexpr char kNodeOptionsVariable[] = "NODE_OPTIONS";
static_assert(std::string_view(kNodeOptionsVariable).size() == 12);
inline constexpr char kNodeExtraCaCertsVariable[] = "NODE_EXTRA_CA_CERTS";
static_assert(std::string_view(kNodeExtraCaCertsVariable).size() == 19);

// Node options appended by the host.
inline constexpr char kNoFetchOption[] = "--no-experimental-fetch";
static_assert(std::string_view(kNoFetchOption).size() == 23);
static_assert(std::string_view(kNoFetchOption).ends_with("al-fetch"));
inline constexpr char kUnhandledRejectionsOption[] =
    "--unhandled-rejections=warn-with-error-code";
// Ends the options that Node.js takes from the command line.
inline constexpr char kEndOfOptions[] = "--";

// Log texts of the Node-options filters.
inline constexpr char kNodeEnvRemovedWarning[] =
    "Node.js variables from the environment are not allowed";
static_assert(std::string_view(kNodeEnvRemovedWarning).size() == 54);
inline constexpr char kPackagedOptionError[] =
    "Only a few Node options may be set in a packaged app.";
static_assert(std::string_view(kPackagedOptionError).size() == 53);
inline constexpr char kPackagedOptionErrorTail[] =
    " One option of NODE_OPTIONS dropped.";
static_assert(std::string_view(kPackagedOptionErrorTail).size() == 36);
inline constexpr char kRefusedOptionError[] = "The Node option ";
static_assert(std::string_view(kRefusedOptionError).size() == 16);
inline constexpr char kRefusedOptionErrorTail[] =
    " is refused from NODE_OPTIONS";
static_assert(std::string_view(kRefusedOptionErrorTail).size() == 29);
inline constexpr char kUnparsableNodeOptionsError[] =
    "NODE_OPTIONS does not parse (unclosed quote or lone backslash); ignored";
// Between the first Node argument and each of Node's start-up errors.
inline constexpr char kNodeErrorSeparator[] = ": ";
static_assert(std::string_view(kNodeErrorSeparator).size() == 2);

// Process type names, as `process.type` shows them.
inline constexpr char kBrowserProcessTypeName[] = "browser";
static_assert(std::string_view(kBrowserProcessTypeName).size() == 7);
inline constexpr char kRendererProcessTypeName[] = "renderer";
inline constexpr char kUtilityProcessTypeName[] = "utility";
inline constexpr char kWorkerProcessTypeName[] = "worker";
static_assert(std::string_view(kWorkerProcessTypeName).size() == 6);

// Where the browser's bootstrap bundle looks for the application.
inline constexpr char kAppArchiveName[] = "app.tova";
inline constexpr char kAppFolderName[] = "app";
static_assert(std::string_view(kAppFolderName).size() == 3);
inline constexpr char kBundledAppArchiveName[] = "bundled-app.tova";
static_assert(std::string_view(kBundledAppArchiveName).size() == 16);
// Private names on the browser's global object, read by the bootstrap bundle.
inline constexpr char kAppSearchPathsPrivateName[] = "vireo:appPaths";
static_assert(std::string_view(kAppSearchPathsPrivateName).size() == 14);
inline constexpr char kAppArchiveRequiredPrivateName[] =
    "vireo:appArchiveIsRequired";
static_assert(std::string_view(kAppArchiveRequiredPrivateName).size() == 26);
// The script-runtime mode's variable, which `child_process.fork()` gives
// its children; absent when the build has no such mode.
inline constexpr char kForkedModeVariablePrivateName[] =
    "vireo:forkedModeVariable";

// `process.argv[1]`: prefix, process type name, suffix.
inline constexpr char kBootstrapArgumentPrefix[] = "vireo/bootstrap/";
inline constexpr char kBootstrapArgumentSuffix[] = "_init";
static_assert(std::string_view(kBootstrapArgumentSuffix).size() == 5);

// Properties the runtime adds to `process`.
inline constexpr char kProcessTypeProperty[] = "type";
static_assert(std::string_view(kProcessTypeProperty).size() == 4);
inline constexpr char kProcessVersionsProperty[] = "versions";
static_assert(std::string_view(kProcessVersionsProperty).size() == 8);
// Called by the browser's and renderer's bootstrap once the main script ran.
inline constexpr char kSetMainLoadedFunction[] = "setMainLoaded";
static_assert(std::string_view(kSetMainLoadedFunction).size() == 13);
inline constexpr char kResourcesPathProperty[] = "resourcesPath";
static_assert(std::string_view(kResourcesPathProperty).size() == 13);
inline constexpr char kHelperExecPathProperty[] = "helperExecPath";
static_assert(std::string_view(kHelperExecPathProperty).size() == 14);
inline constexpr char kResourcesDirectoryName[] = "resources";
static_assert(std::string_view(kResourcesDirectoryName).size() == 9);
// Entries of `process.versions`.
inline constexpr char kRuntimeVersionKey[] = "vireo";
inline constexpr char kEngineVersionKey[] = "engine";
static_assert(std::string_view(kEngineVersionKey).size() == 6);
inline constexpr char kEngineVersionText[] = "1.0.0-platform";
static_assert(std::string_view(kEngineVersionText).size() == 14);
// Emitted on `process` once the bootstrap bundle has run.
inline constexpr char kEnvironmentLoadedEvent[] = "loaded";
static_assert(std::string_view(kEnvironmentLoadedEvent).size() <= 6);
// Parameter names of the bootstrap bundle's function.
inline constexpr char kBootstrapProcessParameter[] = "process";
static_assert(std::string_view(kBootstrapProcessParameter).size() == 7);
inline constexpr char kBootstrapRequireParameter[] = "require";
static_assert(std::string_view(kBootstrapRequireParameter).size() == 7);
// What the common bundle returned, for the process's own start-up bundle.
inline constexpr char kBootstrapCommonParameter[] = "common";
static_assert(std::string_view(kBootstrapCommonParameter).size() == 6);

// Fatal-error and out-of-memory reports.
inline constexpr char kFatalErrorLog[] = "V8 fatal error at: ";
static_assert(std::string_view(kFatalErrorLog).size() == 19);
inline constexpr char kFatalErrorMessageKey[] = "vireo-v8-fatal-error-text";
static_assert(std::string_view(kFatalErrorMessageKey).size() == 25);
inline constexpr char kFatalErrorLocationKey[] = "vireo-v8-fatal-error-where";
static_assert(std::string_view(kFatalErrorLocationKey).size() == 26);
// What the console shows of either before the process stops, as in
// script-runtime mode.
inline constexpr char kFatalErrorConsolePrefix[] = "FATAL ERROR: ";
inline constexpr char kOutOfMemoryLog[] = "V8 out of memory ";
static_assert(std::string_view(kOutOfMemoryLog).size() == 17);
inline constexpr char kOutOfMemoryHeapKind[] = "in the JavaScript heap";
inline constexpr char kOutOfMemoryProcessKind[] = "outside the JavaScript heap";
inline constexpr char kOutOfMemoryKindKey[] = "vireo-v8-oom-kind";
inline constexpr char kOutOfMemoryLocationKey[] = "vireo-v8-oom-location";

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_NAMES_H_
