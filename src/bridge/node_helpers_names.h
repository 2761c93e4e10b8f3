#ifndef SRC_BRIDGE_NODE_HELPERS_NAMES_H_
#define SRC_BRIDGE_NODE_HELPERS_NAMES_H_

#include <string_view>

// Fixed texts of the isolate host and the Node helpers.

namespace vireo {

// The hidden key under which a context whose page lost Node.js's globals
// keeps its environment's process object.
inline constexpr char kHiddenProcessKey[] = "nodeProcess";

// V8 flags every isolate host applies; the extra flags of the command line
// follow at once, so it ends with a space. Import assertions are on, as
// Node.js has them, for JSON and CSS modules.
inline constexpr std::string_view kIsolateHostV8Flags =
    "--turbo-fast-api-calls --opt --harmony-import-assertions ";
static_assert(kIsolateHostV8Flags.size() == 57);

// Log line of a bundle that does not compile: text, id, closing quote.
inline constexpr std::string_view kBundleCompileFailedText =
    "The runtime's own script bundle did not compile: '";
static_assert(kBundleCompileFailedText.size() == 50);
inline constexpr std::string_view kBundleCompileFailedEnd = "'";
static_assert(kBundleCompileFailedEnd.size() == 1);

// Log line of a bundle that throws: text, id, separator, exception text.
inline constexpr std::string_view kBundleThrewText =
    "The runtime's own script bundle threw when it ran '";
static_assert(kBundleThrewText.size() == 51);
inline constexpr std::string_view kBundleThrewSeparator = "': ";
static_assert(kBundleThrewSeparator.size() == 3);
// Exception texts when no exception object is there to describe.
inline constexpr std::string_view kBundleTerminatedText =
    "Script execution was terminated.";
inline constexpr std::string_view kBundleUnknownErrorText = "Unknown failure.";
static_assert(kBundleUnknownErrorText.size() == 16);
// Log line of a bundle id that the runtime does not have.
inline constexpr std::string_view kBundleUnknownText =
    "The runtime has no script bundle '";

// The environment error report: its log line and its keys.
inline constexpr std::string_view kEnvironmentNotCreatedText =
    "Node environment not created.";
static_assert(kEnvironmentNotCreatedText.size() == 29);
inline constexpr std::string_view kReportMessageKey = "message";
static_assert(kReportMessageKey.size() == 7);
inline constexpr std::string_view kReportLocationKey = "location";
static_assert(kReportLocationKey.size() == 8);
inline constexpr std::string_view kReportLocationPrefix = "from ";
static_assert(kReportLocationPrefix.size() == 5);
inline constexpr std::string_view kReportLocationSeparator = ":";
static_assert(kReportLocationSeparator.size() == 1);
inline constexpr std::string_view kReportSourceLineKey = "source_line";
static_assert(kReportSourceLineKey.size() == 11);
inline constexpr std::string_view kReportProcessTypeKey = "process_type";
static_assert(kReportProcessTypeKey.size() == 12);
inline constexpr std::string_view kReportArgsKey = "args";
static_assert(kReportArgsKey.size() == 4);
inline constexpr std::string_view kReportExecArgsKey = "exec_args";
static_assert(kReportExecArgsKey.size() == 9);

// Process warnings logged when no Node environment can take them:
// "[type] warning".
inline constexpr std::string_view kWarningTypeOpen = "[";
static_assert(kWarningTypeOpen.size() == 1);
inline constexpr std::string_view kWarningTypeClose = "] ";
static_assert(kWarningTypeClose.size() == 2);

// Deprecation notices: their warning type, and their log line without an
// environment: text, warning, code text, code, closing text.
inline constexpr std::string_view kDeprecationWarningType =
    "DeprecationWarning";
static_assert(kDeprecationWarningType.size() == 18);
inline constexpr std::string_view kDeprecationLogText = "Deprecation warning: ";
static_assert(kDeprecationLogText.size() == 21);
inline constexpr std::string_view kDeprecationLogCode = " (code: ";
static_assert(kDeprecationLogCode.size() == 8);
inline constexpr std::string_view kDeprecationLogEnd = ")";
static_assert(kDeprecationLogEnd.size() == 1);

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_HELPERS_NAMES_H_
