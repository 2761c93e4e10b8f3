#ifndef SRC_RENDERER_RENDERER_NAMES_H_
#define SRC_RENDERER_RENDERER_NAMES_H_

#include <string_view>

namespace vireo::renderer_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The page's switches as the browser writes them into the web
// preferences' embedder fields.
inline constexpr char kContextIsolationField[] = "contextIsolation";
inline constexpr char kRuntimeInSubFramesField[] = "nodeIntegrationInSubFrames";
inline constexpr char kGuestFrameSupportField[] = "webviewTag";
inline constexpr char kNodeIntegrationField[] = "nodeIntegration";
static_assert(Length(kNodeIntegrationField) == 15);

// The runtime's isolated world, and what the engine is told of it.
inline constexpr int kRuntimeWorldId = 999;
inline constexpr char kRuntimeWorldName[] = "Vireo isolated world #999";
static_assert(Length(kRuntimeWorldName) == 25);
// Runs in a world only to make its context.
inline constexpr char kNoEffectScript[] = "void 0";
static_assert(Length(kNoEffectScript) == 6);

// The engine's globals kept under second names before Node's environment
// may replace them: its fetch family, and the web's names of which Node
// has classes of its own.
inline constexpr const char* kKeptGlobalNames[] = {
    "fetch",       "Response",        "FormData",   "Request",
    "Headers",     "EventSource",     "URL",        "URLSearchParams",
    "TextEncoder", "TextDecoder",     "atob",       "btoa",
    "Blob",        "AbortController", "AbortSignal"};
// A worker's globals kept the same way.
inline constexpr const char* kKeptWorkerGlobalNames[] = {
    "fetch", "Response", "FormData", "Request", "Headers", "EventSource"};
inline constexpr char kKeptGlobalPrefix[] = "_page";
static_assert(Length(kKeptGlobalPrefix) == 5);
// What Node.js and the runtime's start put on a page's global object
// besides the web's own names; a main world whose page did not ask for
// Node.js loses them once its preloads have run.
inline constexpr const char* kNodeGlobalNames[] = {
    "require", "module",       "process",       "Buffer",
    "global",  "setImmediate", "clearImmediate"};

// The process object's fields of a page environment.
inline constexpr char kIsMainFrameField[] = "inMainFrame";
static_assert(Length(kIsMainFrameField) == 11);
inline constexpr char kContextIsolatedField[] = "isolatedContext";
static_assert(Length(kContextIsolatedField) == 15);
inline constexpr char kContextIdField[] = "runtimeId";
static_assert(Length(kContextIdField) == 9);
// The client's instance id and the context's number.
inline constexpr char kContextIdFormat[] = "%s-%llu";
static_assert(Length(kContextIdFormat) == 7);

// Frames of this scheme (and the runtime's own) get Node.js like main
// frames.
inline constexpr char kDevToolsScheme[] = "devtools";
// The runtime's page schemes that may evaluate WebAssembly.
inline constexpr char kRuntimeUiScheme[] = "vireoui";
static_assert(Length(kRuntimeUiScheme) == 7);
inline constexpr char kRuntimeToolsScheme[] = "vireo-devtool";
static_assert(Length(kRuntimeToolsScheme) == 13);
inline constexpr char kFileScheme[] = "file";

// The frame element's hidden flag that keeps Node.js out of its frame.
inline constexpr char kNodeOptOutKey[] = "noRuntime";
static_assert(Length(kNodeOptOutKey) == 9);

// The main world's guest support object of a page with guest-frame
// support, handed to the guest-support script under the parameter name.
inline constexpr char kCallInCreationContextMethod[] =
    "callFunctionInCreationContextOf";
static_assert(Length(kCallInCreationContextMethod) == 31);
inline constexpr char kSetNoRuntimeMethod[] = "setNoRuntime";
static_assert(Length(kSetNoRuntimeMethod) == 12);
// Also the hidden key on the runtime world's global it is copied from.
inline constexpr char kGuestSupportStateKey[] = "guestSupportState";
static_assert(Length(kGuestSupportStateKey) == 17);
inline constexpr char kGuestHelperParameter[] = "guestHelper";
static_assert(Length(kGuestHelperParameter) == 11);

// Events on a page environment's process object.
inline constexpr char kDocumentStartEvent[] = "document-started";
inline constexpr char kDocumentEndEvent[] = "document-ended";
inline constexpr char kExitEvent[] = "exit";

// The hidden per-context object whose "onMessage" gets the main script's
// messages.
inline constexpr char kMessageHandlerKey[] = "messageHandler";
inline constexpr char kOnMessageMethod[] = "onMessage";
inline constexpr char kNoHandlerError[] =
    "No message handler in this script context; message dropped";
static_assert(Length(kNoHandlerError) == 58);
inline constexpr char kSnapshotFileError[] =
    "Cannot read the heap snapshot file handle";
static_assert(Length(kSnapshotFileError) == 41);

// The renderer IPC module and its frame object.
inline constexpr char kRendererIpcModule[] = "renderer_ipc";
inline constexpr char kCreateFrameIpcObject[] = "createFrameIpcObject";
static_assert(Length(kCreateFrameIpcObject) == 20);
// Turns a request's answer into the value the page's `invoke` settles
// with: both the Node.js and the sandboxed page sides read it so.
inline constexpr char kReadAnswerFunction[] = "readAnswer";
inline constexpr char kCreateRealmIpcObject[] = "createPreloadIpcObject";
static_assert(Length(kCreateRealmIpcObject) == 22);
inline constexpr char kRealmIpcTypeName[] = "PreloadRealmIpc";
inline constexpr char kSendMethod[] = "send";
inline constexpr char kSendSyncMethod[] = "sendSync";
inline constexpr char kToEmbedderMethod[] = "toEmbedder";
inline constexpr char kInvokeMethod[] = "invoke";
inline constexpr char kPostMessageMethod[] = "postMessage";
inline constexpr char kFrameGoneError[] =
    "This frame has gone: its IPC is disconnected";
static_assert(Length(kFrameGoneError) == 44);
inline constexpr char kBadTransferError[] = "Invalid value for transfer";
static_assert(Length(kBadTransferError) == 26);

// The renderer crash-key module.
inline constexpr char kCrashKeyModule[] = "crash_keys";
inline constexpr char kAddCrashKeyMethod[] = "addExtraParameter";
static_assert(Length(kAddCrashKeyMethod) == 17);
inline constexpr char kRemoveCrashKeyMethod[] = "removeExtraParameter";
static_assert(Length(kRemoveCrashKeyMethod) == 20);
inline constexpr char kListCrashKeysMethod[] = "getParameters";
static_assert(Length(kListCrashKeysMethod) == 13);
// Followed by the refused name and a closing quote.
inline constexpr char kCrashKeyTooLongWarning[] =
    "Crash key names have fewer than 40 characters; refused '";
inline constexpr char kCrashKeyWarningType[] = "CrashKeyWarning";

// The preload bootstrap of sandboxed pages: its binding object, process
// object, hidden members and events.
inline constexpr char kPreloadBindingParameter[] = "binding";
static_assert(Length(kPreloadBindingParameter) == 7);
inline constexpr char kGetNativeModuleMethod[] = "get";
static_assert(Length(kGetNativeModuleMethod) == 3);
inline constexpr char kCompileAndRunScriptMethod[] = "compileAndRunScript";
static_assert(Length(kCompileAndRunScriptMethod) == 19);
inline constexpr char kProcessKey[] = "process";
static_assert(Length(kProcessKey) == 7);
inline constexpr char kUptimeMethod[] = "uptime";
static_assert(Length(kUptimeMethod) == 6);
inline constexpr char kArgvKey[] = "argv";
inline constexpr char kPidKey[] = "pid";
inline constexpr char kSandboxedKey[] = "sandboxed";
static_assert(Length(kSandboxedKey) == 9);
inline constexpr char kTypeKey[] = "type";
inline constexpr char kRendererKind[] = "renderer";
static_assert(Length(kRendererKind) == 8);
// The process kind and script-state name of a service worker's preload
// realm.
inline constexpr char kServiceWorkerKind[] = "service-worker";
inline constexpr char kRealmScriptStateName[] = "vireo-preload-realm-sw";
static_assert(Length(kRealmScriptStateName) == 22);
inline constexpr char kModuleCacheKey[] = "nativeModuleCache";
inline constexpr char kHiddenEmitterKey[] = "preloadEmitter";
inline constexpr char kPreloadReadyEvent[] = "booted";
static_assert(Length(kPreloadReadyEvent) == 6);
inline constexpr char kNoSuchModulePrefix[] = "No native module ";
static_assert(Length(kNoSuchModulePrefix) == 17);
// The native modules `binding.get` hands out in a process without Node.js:
// the page-side modules, the build's fixed answers and the script utilities
// the runtime's own bundles keep to themselves. Modules that read files by
// path or act on the user's system (clipboard, shell, environment, command
// line, images and archives, test controls) are not among them.
// The file-path module and its one function.
// The web preference whose frames get the engine's own spell checker.
inline constexpr char kSpellcheckPreference[] = "spellcheck";

inline constexpr char kFileUtilsModule[] = "file_utils";
inline constexpr char kGetPathForFileMethod[] = "getPathForFile";
static_assert(Length(kGetPathForFileMethod) == 14);
inline constexpr char kNotAFileError[] =
    "getPathForFile takes a File or a Blob made in this page as its argument 0";
static_assert(Length(kNotAFileError) == 73);

inline constexpr const char* kSandboxedNativeModules[] = {
    kRendererIpcModule, "world_bridge",   kCrashKeyModule, "build_features",
    "script_utilities", "renderer_frame", kFileUtilsModule};

// The plugin element a PDF viewer frame prints, and the message that asks
// a viewer to print: {type: "print"}.
inline constexpr char kPdfPluginSelector[] = "embed";
inline constexpr char kPdfMessageTypeKey[] = "type";
inline constexpr char kPdfPrintMessage[] = "print";
static_assert(std::string_view(kPdfPluginSelector).size() == 5);
static_assert(std::string_view(kPdfMessageTypeKey).size() == 4);

}  // namespace vireo::renderer_names

#endif  // SRC_RENDERER_RENDERER_NAMES_H_
