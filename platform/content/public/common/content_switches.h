#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_

// The engine's own command-line switches and process types.
namespace switches {

inline constexpr char kProcessType[] = "type";
inline constexpr char kRendererProcess[] = "renderer";
// The id the browser gives a renderer process's embedder client.
inline constexpr char kRendererClientId[] = "renderer-client-id";
// The browser keeps no renderer started ahead of need.
inline constexpr char kDisableSpareRenderer[] = "disable-spare-renderer";
// A renderer started ahead of need: it readies its page engine before any
// document comes.
inline constexpr char kSpareRenderer[] = "spare-renderer";
// The browser forks its renderers from a fork server started before its
// threads.
inline constexpr char kRendererForkServer[] = "renderer-fork-server";
// The embedder starts no fork server: renderers start from the executable.
inline constexpr char kDisableRendererForkServer[] =
    "disable-renderer-fork-server";
// The child that forks renderers for the browser.
inline constexpr char kForkServerProcess[] = "fork-server";
// Room the fork server keeps for its children's arguments.
inline constexpr char kArgumentRoom[] = "argument-room";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kGpuProcess[] = "gpu-process";
inline constexpr char kPpapiPluginProcess[] = "ppapi";
inline constexpr char kNoSandbox[] = "no-sandbox";
// Goes with the no-sandbox switch: children are started directly.
inline constexpr char kNoZygote[] = "no-zygote";
inline constexpr char kEnableExperimentalWebPlatformFeatures[] =
    "enable-experimental-web-platform-features";
// Starts the GPU record with hardware acceleration off.
inline constexpr char kDisableGpu[] = "disable-gpu";
inline constexpr char kUserDataDir[] = "user-data-dir";
inline constexpr char kLang[] = "lang";
inline constexpr char kEnableFeatures[] = "enable-features";
inline constexpr char kDisableFeatures[] = "disable-features";
inline constexpr char kForceFieldTrials[] = "force-fieldtrials";
inline constexpr char kNoFirstRun[] = "no-first-run";
// The browser talks the developer-tools protocol over descriptors 3 (in) and
// 4 (out), or on a local port.
inline constexpr char kRemoteDebuggingPipe[] = "remote-debugging-pipe";
inline constexpr char kRemoteDebuggingPort[] = "remote-debugging-port";
// Logging: the logging target, the log file (in a child also the decimal
// value of an inherited file handle) and the minimum level, 0 to 3.
inline constexpr char kEnableLogging[] = "enable-logging";
inline constexpr char kLogFile[] = "log-file";
inline constexpr char kLoggingLevel[] = "log-level";

// A child type that never gets the user-data directory.
inline constexpr char kZygoteProcess[] = "zygote";
// The descriptor number of a child's end of its socket to the browser.
inline constexpr char kMojoPlatformChannelHandle[] =
    "mojo-platform-channel-handle";
#if defined(VIREO_TESTING)
// A test's lower bound on the frames a child takes from the browser.
inline constexpr char kMaxFrameBytesForTesting[] =
    "max-frame-bytes-for-testing";
#endif
// Verbose logging: the level, and levels per source file.
inline constexpr char kV[] = "v";
inline constexpr char kVModule[] = "vmodule";
inline constexpr char kJavaScriptFlags[] = "js-flags";
inline constexpr char kDisableHttpCache[] = "disable-http-cache";
inline constexpr char kHostRules[] = "host-rules";
// Proxy settings; the first of the first four that is present wins.
inline constexpr char kNoProxyServer[] = "no-proxy-server";
inline constexpr char kProxyPacUrl[] = "proxy-pac-url";
inline constexpr char kProxyAutoDetect[] = "proxy-auto-detect";
inline constexpr char kProxyServer[] = "proxy-server";
inline constexpr char kProxyBypassList[] = "proxy-bypass-list";

}  // namespace switches

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_
