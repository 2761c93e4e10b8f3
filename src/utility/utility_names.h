#ifndef SRC_UTILITY_UTILITY_NAMES_H_
#define SRC_UTILITY_UTILITY_NAMES_H_

#include <string_view>

// Fixed texts of utility child processes that run a script under Node.js:
// the protocol between the browser and the child, the main script's module
// and object, and the child's port module.

namespace vireo::utility_names {

// The service a utility child runs a script in, asked for by the browser.
inline constexpr char kNodeServiceName[] = "vireo.mojom.NodeRunner";
static_assert(std::string_view(kNodeServiceName).size() == 22);
// The description the child closes the service channel with when its
// script ends the process; the reason is the exit code.
inline constexpr std::string_view kScriptExitDescription =
    "utility script has ended";
static_assert(kScriptExitDescription.size() == 24);
// The child's name for people when the script gives none.
inline constexpr char16_t kDefaultDisplayName[] = u"Node Utility Process";
static_assert(std::u16string_view(kDefaultDisplayName).size() == 20);
static_assert(std::u16string_view(kDefaultDisplayName).ends_with(u"cess"));

// The main script's module.
inline constexpr char kModuleName[] = "utility_process";
inline constexpr char kStartFunction[] = "start";
static_assert(std::string_view(kStartFunction).size() == 5);
inline constexpr char kTypeName[] = "UtilityProcessWrapper";
static_assert(std::string_view(kTypeName).size() == 21);
inline constexpr char kPostMessageMethod[] = "postMessage";
inline constexpr char kKillMethod[] = "kill";
inline constexpr char kPidProperty[] = "pid";

// Option keys of the start function.
inline constexpr char kScriptPathKey[] = "scriptPath";
static_assert(std::string_view(kScriptPathKey).size() == 10);
inline constexpr char kArgsKey[] = "args";
static_assert(std::string_view(kArgsKey).size() == 4);
inline constexpr char kOptionsKey[] = "options";
static_assert(std::string_view(kOptionsKey).size() == 7);
inline constexpr char kEnvKey[] = "env";
static_assert(std::string_view(kEnvKey).size() == 3);
inline constexpr char kExecArgvKey[] = "execArgv";
static_assert(std::string_view(kExecArgvKey).size() == 8);
inline constexpr char kServiceNameKey[] = "serviceName";
static_assert(std::string_view(kServiceNameKey).size() == 11);
inline constexpr char kCwdKey[] = "cwd";
static_assert(std::string_view(kCwdKey).size() == 3);
inline constexpr char kAnswerAuthKey[] = "answerAuthenticationChallengesInMain";
static_assert(std::string_view(kAnswerAuthKey).size() == 36);
inline constexpr char kStdioKey[] = "stdio";
static_assert(std::string_view(kStdioKey).size() == 5);

// Standard-stream mode texts.
inline constexpr std::string_view kStdioPipe = "pipe";
inline constexpr std::string_view kStdioInherit = "inherit";
inline constexpr std::string_view kStdioIgnore = "ignore";

// Events of the main script's object.
inline constexpr char kSpawnEvent[] = "spawn";
static_assert(std::string_view(kSpawnEvent).size() == 5);
inline constexpr char kStdoutEvent[] = "stdout";
static_assert(std::string_view(kStdoutEvent).size() == 6);
inline constexpr char kStderrEvent[] = "stderr";
static_assert(std::string_view(kStderrEvent).size() == 6);
inline constexpr char kExitEvent[] = "exit";
static_assert(std::string_view(kExitEvent).size() == 4);
inline constexpr char kErrorEvent[] = "error";
static_assert(std::string_view(kErrorEvent).size() == 5);
// Both sides' incoming messages.
inline constexpr char kMessageEvent[] = "message";
// The first argument of the error event.
inline constexpr char kFatalErrorKind[] = "FatalError";
static_assert(std::string_view(kFatalErrorKind).size() == 10);

// Raised by the start function.
inline constexpr char kNotReadyError[] =
    "utilityProcess cannot be used before the app is ready";
static_assert(std::string_view(kNotReadyError).size() == 53);
inline constexpr char kOptionsNotObjectError[] = "Options must be an object.";
static_assert(std::string_view(kOptionsNotObjectError).size() == 26);
inline constexpr std::string_view kArgsErrorLead = "Invalid value ";
static_assert(kArgsErrorLead.size() == 14);
inline constexpr std::string_view kArgsErrorTail = "for args";
inline constexpr std::string_view kEnvErrorLead = "Invalid value";
static_assert(kEnvErrorLead.size() == 13);
inline constexpr std::string_view kEnvErrorTail = " for env";
inline constexpr char kExecArgvError[] = "Invalid value for execArgv";
static_assert(std::string_view(kExecArgvError).size() == 26);

// Logged when a standard stream cannot be prepared.
inline constexpr char kNullDeviceLog[] = "cannot open the null device.";
static_assert(std::string_view(kNullDeviceLog).size() == 28);
inline constexpr char kPipeLog[] = "cannot create a pipe";
static_assert(std::string_view(kPipeLog).size() == 20);

// The child's side.
// Where the bootstrap bundle finds the script to load, on `process`.
inline constexpr char kScriptPathProperty[] = "utilityMainScriptPath";
static_assert(std::string_view(kScriptPathProperty).size() == 21);
// Crash keys of a fatal engine error: its message and its location.
inline constexpr char kFatalMessageCrashKey[] = "utility-fatal-error-cause";
static_assert(std::string_view(kFatalMessageCrashKey).size() == 25);
inline constexpr char kFatalLocationCrashKey[] = "utility-fatal-error-source";
static_assert(std::string_view(kFatalLocationCrashKey).size() == 26);
// The child's port module and its object.
inline constexpr char kPortModuleName[] = "main_process_port";
inline constexpr char kGetPortFunction[] = "getPortToBrowser";
static_assert(std::string_view(kGetPortFunction).size() == 16);
inline constexpr char kPortTypeName[] = "MainProcessPort";
inline constexpr char kPortStartMethod[] = "start";
inline constexpr char kPortPauseMethod[] = "pause";

// Engine services every utility child registers; their implementations
// are the engine's, none on this build.
inline constexpr char kAudioDecoderService[] = "engine.mojom.AudioDecoder";
static_assert(std::string_view(kAudioDecoderService).size() == 25);
inline constexpr char kUtilWinService[] = "engine.mojom.UtilWin";
static_assert(std::string_view(kUtilWinService).size() == 20);
static_assert(std::string_view(kUtilWinService).ends_with("lWin"));
inline constexpr char kProxyResolverService[] =
    "engine.mojom.ProxyResolverHost";
static_assert(std::string_view(kProxyResolverService).size() == 30);
inline constexpr char kSpeechBackendService[] =
    "engine.mojom.SpeechRecognizerBackendHost";
static_assert(std::string_view(kSpeechBackendService).size() == 40);
static_assert(std::string_view(kSpeechBackendService).ends_with("kendHost"));
inline constexpr char kCloudIdentityService[] =
    "engine.mojom.FileSystemAccessCloudIdentity";
static_assert(std::string_view(kCloudIdentityService).size() == 42);
inline constexpr char kMediaParserService[] = "engine.mojom.MediaParseFactory";
static_assert(std::string_view(kMediaParserService).size() == 30);
inline constexpr char kConnectionTrackerService[] =
    "engine.mojom.NetworkConnectionTrackerHost";
static_assert(std::string_view(kConnectionTrackerService).size() == 41);
// The interface the child exposes to the browser.
inline constexpr char kUsageReporterInterface[] =
    "engine.mojom.ResourceUsageReporterProxy";
static_assert(std::string_view(kUsageReporterInterface).size() == 39);

}  // namespace vireo::utility_names

#endif  // SRC_UTILITY_UTILITY_NAMES_H_
