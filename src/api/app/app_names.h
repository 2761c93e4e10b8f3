/*
 * Holds the texts that the application object's native code shares with scripts: the module and
 * class names, method names, option keys, event names, results and error texts, with a few log
 * texts and the default id's format. Nearly everything here is a compile-time constant followed by
 * an assertion on its length, so the checks cost nothing at run time. Lengths are taken through a
 * string view, which stops before the terminating zero. A change of text therefore needs its
 * assertion changed with it when the length moves, and it changes what scripts see or must write.
 */
#ifndef SRC_API_APP_APP_NAMES_H_
#define SRC_API_APP_APP_NAMES_H_

#include <cstddef>
#include <string_view>

namespace vireo::app_names {

// Both ends belong to the range. The calls below use the bands 1 to 7, 8 to 15, 16 to 23 and 24 to
// 31, which meet without overlapping, so a length from 1 to 31 fits exactly one of them. For
// example "relaunch", with 8 characters, passes 8 to 15 and would fail 1 to 7.
constexpr bool LengthIn(std::string_view name,
                        size_t shortest,
                        size_t longest) {
  return name.size() >= shortest && name.size() <= longest;
}

// The app module's linked-binding name, and the property of its exports
// that holds the application object.
inline constexpr char kModuleName[] = "app";
// The same text as the module name but a separate constant: the one names the binding, the other
// the property that FillAppExports sets on its exports. Changing one does not change the other.
inline constexpr char kAppExport[] = "app";

// The application object's class name.
inline constexpr char kTypeName[] = "App";
// Three characters; sizeof on the array would give 4, because it counts the terminating zero.
static_assert(std::string_view(kTypeName).size() == 3);

// Methods and properties of the application object, in template order.
inline constexpr char kQuit[] = "quit";
inline constexpr char kExit[] = "exit";
inline constexpr char kFocus[] = "focus";
inline constexpr char kGetVersion[] = "getVersion";
inline constexpr char kSetVersion[] = "setVersion";
inline constexpr char kGetName[] = "getName";
inline constexpr char kSetName[] = "setName";
inline constexpr char kIsReady[] = "isReady";
inline constexpr char kWhenReady[] = "whenReady";
inline constexpr char kSetAppUserModelId[] = "setAppUserModelId";
inline constexpr char kIsWindowsAbove11[] = "isWindowsAbove11";
inline constexpr char kSetBadgeCount[] = "setBadgeCount";
inline constexpr char kGetBadgeCount[] = "getBadgeCount";
inline constexpr char kSetAboutPanelOptions[] = "setAboutPanelOptions";
inline constexpr char kShowAboutPanel[] = "showAboutPanel";
inline constexpr char kShowEmojiPanel[] = "showEmojiPanel";
inline constexpr char kSetAppPath[] = "setAppPath";
inline constexpr char kGetAppPath[] = "getAppPath";
inline constexpr char kGetJumpListSettings[] = "getJumpListSettings";
inline constexpr char kSetJumpList[] = "setJumpList";
inline constexpr char kIsPackaged[] = "isPackaged";
inline constexpr char kSetPath[] = "setPath";
inline constexpr char kGetPath[] = "getPath";
inline constexpr char kSetAppLogsPath[] = "setAppLogsPath";
inline constexpr char kSetActivityType[] = "setActivityType";
inline constexpr char kGetLocale[] = "getLocale";
inline constexpr char kGetSystemLocale[] = "getSystemLocale";
inline constexpr char kGetLocaleCountryCode[] = "getLocaleCountryCode";
inline constexpr char kHasSingleInstanceLock[] = "hasSingleInstanceLock";
inline constexpr char kRequestSingleInstanceLock[] =
    "requestSingleInstanceLock";
inline constexpr char kReleaseSingleInstanceLock[] =
    "releaseSingleInstanceLock";
inline constexpr char kRelaunch[] = "relaunch";
inline constexpr char kIsAccessibilitySupportEnabled[] =
    "isAccessibilitySupportEnabled";
inline constexpr char kGetAccessibilitySupportFeatures[] =
    "getAccessibilitySupportFeatures";
inline constexpr char kSetAccessibilitySupportFeatures[] =
    "setAccessibilitySupportFeatures";
inline constexpr char kSetAccessibilitySupportEnabled[] =
    "setAccessibilitySupportEnabled";
inline constexpr char kDisableHardwareAcceleration[] =
    "disableHardwareAcceleration";
inline constexpr char kIsHardwareAccelerationEnabled[] =
    "isHardwareAccelerationEnabled";
inline constexpr char kDisableDomainBlockingFor3DAPIs[] =
    "disableDomainBlockingFor3DAPIs";
inline constexpr char kGetFileIcon[] = "getFileIcon";
inline constexpr char kGetAppMetrics[] = "getAppMetrics";
// The text writes GPU in capitals where the constant's name does not. Script property names are
// case-sensitive, so it is the text that callers must match; the same holds for ARM64 below.
inline constexpr char kGetGpuFeatureStatus[] = "getGPUFeatureStatus";
inline constexpr char kGetGpuInfo[] = "getGPUInfo";
inline constexpr char kRunningUnderArm64Translation[] =
    "runningUnderARM64Translation";
inline constexpr char kUserAgentFallback[] = "userAgentFallback";
inline constexpr char kEnableSandbox[] = "enableSandbox";
// A band limits the length and does not pin the text: "exit" could become a name of 5 characters
// and still compile, while one of 9 would stop the build.
static_assert(LengthIn(kExit, 1, 7));
static_assert(LengthIn(kFocus, 1, 7));
static_assert(LengthIn(kGetVersion, 8, 15));
static_assert(LengthIn(kSetVersion, 8, 15));
static_assert(LengthIn(kGetName, 1, 7));
static_assert(LengthIn(kSetName, 1, 7));
// With 7 characters this name sits at the top of its band; one more letter needs the next band.
static_assert(LengthIn(kIsReady, 1, 7));
static_assert(LengthIn(kWhenReady, 8, 15));
static_assert(LengthIn(kSetAppUserModelId, 16, 23));
// The digits count too: 16 characters, the least this band takes.
static_assert(LengthIn(kIsWindowsAbove11, 16, 23));
static_assert(LengthIn(kSetAboutPanelOptions, 16, 23));
static_assert(LengthIn(kShowAboutPanel, 8, 15));
static_assert(LengthIn(kShowEmojiPanel, 8, 15));
static_assert(LengthIn(kSetAppPath, 8, 15));
static_assert(LengthIn(kGetAppPath, 8, 15));
static_assert(LengthIn(kGetJumpListSettings, 16, 23));
static_assert(LengthIn(kSetJumpList, 8, 15));
// Shell integration: protocol clients, login items, recent documents, user
// tasks and languages.
inline constexpr char kAddRecentDocument[] = "addRecentDocument";
inline constexpr char kClearRecentDocuments[] = "clearRecentDocuments";
inline constexpr char kGetRecentDocuments[] = "getRecentDocuments";
inline constexpr char kIsDefaultProtocolClient[] = "isDefaultProtocolClient";
inline constexpr char kRemoveAsDefaultProtocolClient[] =
    "removeAsDefaultProtocolClient";
inline constexpr char kSetAsDefaultProtocolClient[] =
    "setAsDefaultProtocolClient";
inline constexpr char kGetApplicationInfoForProtocol[] =
    "getApplicationInfoForProtocol";
inline constexpr char kGetApplicationNameForProtocol[] =
    "getApplicationNameForProtocol";
inline constexpr char kGetLoginItemSettings[] = "getLoginItemSettings";
inline constexpr char kSetLoginItemSettings[] = "setLoginItemSettings";
inline constexpr char kSetUserTasks[] = "setUserTasks";
inline constexpr char kGetPreferredSystemLanguages[] =
    "getPreferredSystemLanguages";
// The four lengths are 17, 20, 18 and 23, so the last name is at the band's upper end. Joined in
// one assertion, a single name outside its band stops the build.
static_assert(LengthIn(kAddRecentDocument, 16, 23) &&
              LengthIn(kClearRecentDocuments, 16, 23) &&
              LengthIn(kGetRecentDocuments, 16, 23) &&
              LengthIn(kIsDefaultProtocolClient, 16, 23));
static_assert(LengthIn(kRemoveAsDefaultProtocolClient, 24, 31) &&
              LengthIn(kSetAsDefaultProtocolClient, 24, 31) &&
              LengthIn(kGetApplicationInfoForProtocol, 24, 31) &&
              LengthIn(kGetApplicationNameForProtocol, 24, 31));
// Bands are mixed here, so each name carries its own: the lengths are 20, 20, 12 and 27.
static_assert(LengthIn(kGetLoginItemSettings, 16, 23) &&
              LengthIn(kSetLoginItemSettings, 16, 23) &&
              LengthIn(kSetUserTasks, 8, 15) &&
              LengthIn(kGetPreferredSystemLanguages, 24, 31));

// The checks take up the main method list again from here; the shell-integration names stand
// between its two halves.
static_assert(LengthIn(kIsPackaged, 8, 15));
static_assert(LengthIn(kSetPath, 1, 7));
static_assert(LengthIn(kGetPath, 1, 7));
static_assert(LengthIn(kSetAppLogsPath, 8, 15));
// This name and getSystemLocale both have 15 characters, the longest the band allows.
static_assert(LengthIn(kSetActivityType, 8, 15));
static_assert(LengthIn(kGetLocale, 8, 15));
static_assert(LengthIn(kGetSystemLocale, 8, 15));
static_assert(LengthIn(kGetLocaleCountryCode, 16, 23));
static_assert(LengthIn(kHasSingleInstanceLock, 16, 23));
static_assert(LengthIn(kRequestSingleInstanceLock, 24, 31));
static_assert(LengthIn(kReleaseSingleInstanceLock, 24, 31));
static_assert(LengthIn(kRelaunch, 8, 15));
static_assert(LengthIn(kIsAccessibilitySupportEnabled, 24, 31));
// The getter and the setter both have 31 characters, the top of the highest band used here. A
// longer name would need a band of its own.
static_assert(LengthIn(kGetAccessibilitySupportFeatures, 24, 31));
static_assert(LengthIn(kSetAccessibilitySupportFeatures, 24, 31));
static_assert(LengthIn(kSetAccessibilitySupportEnabled, 24, 31));
static_assert(LengthIn(kDisableHardwareAcceleration, 24, 31));
static_assert(LengthIn(kIsHardwareAccelerationEnabled, 24, 31));
static_assert(LengthIn(kDisableDomainBlockingFor3DAPIs, 24, 31));
static_assert(LengthIn(kGetFileIcon, 8, 15));
static_assert(LengthIn(kGetAppMetrics, 8, 15));
static_assert(LengthIn(kGetGpuFeatureStatus, 16, 23));
static_assert(LengthIn(kGetGpuInfo, 8, 15));
static_assert(LengthIn(kRunningUnderArm64Translation, 24, 31));
static_assert(LengthIn(kUserAgentFallback, 16, 23));
static_assert(LengthIn(kEnableSandbox, 8, 15));

// Network settings of the whole application: entries 58, 60 and 61.
inline constexpr char kConfigureHostResolver[] = "configureHostResolver";
inline constexpr char kSetProxy[] = "setProxy";
inline constexpr char kResolveProxy[] = "resolveProxy";
static_assert(LengthIn(kConfigureHostResolver, 16, 23));
// Exactly 8 characters, the lower end of the band.
static_assert(LengthIn(kSetProxy, 8, 15));
static_assert(LengthIn(kResolveProxy, 8, 15));

// Options of the host-resolver configuration, in the order they are read,
// and their wrong-type errors.
inline constexpr char kEnableBuiltInResolver[] = "enableBuiltInResolver";
inline constexpr char kEnableHappyEyeballs[] = "enableHappyEyeballs";
inline constexpr char kSecureDnsMode[] = "secureDnsMode";
inline constexpr char kSecureDnsServers[] = "secureDnsServers";
inline constexpr char kEnableAdditionalDnsQueryTypes[] =
    "enableAdditionalDnsQueryTypes";
// From here the option keys are held to an exact length instead of a band, so adding or dropping a
// single letter stops the build. A swap of letters still passes.
static_assert(std::string_view(kEnableBuiltInResolver).size() == 21);
static_assert(std::string_view(kEnableHappyEyeballs).size() == 19);
static_assert(std::string_view(kSecureDnsMode).size() == 13);
static_assert(std::string_view(kSecureDnsServers).size() == 16);
static_assert(std::string_view(kEnableAdditionalDnsQueryTypes).size() == 29);
// The option's name is written out again in its error text and not joined from the constant, so
// renaming an option means editing both. The lengths show the parts: 21 for the name and 18 for "
// must be a boolean" give 39.
inline constexpr char kEnableBuiltInResolverError[] =
    "enableBuiltInResolver must be a boolean";
inline constexpr char kEnableHappyEyeballsError[] =
    "enableHappyEyeballs must be a boolean";
// Lists the accepted modes by hand; a mode added to or renamed among the secure-DNS mode constants
// below must be changed here as well.
inline constexpr char kSecureDnsModeError[] =
    "secureDnsMode must be one of: off, automatic, secure";
inline constexpr char kSecureDnsServersError[] =
    "secureDnsServers must be an array of strings";
inline constexpr char kEnableAdditionalDnsQueryTypesError[] =
    "enableAdditionalDnsQueryTypes must be a boolean";
// Followed by the template.
inline constexpr char kInvalidDnsTemplatePrefix[] =
    "Invalid DNS template URL: ";
// Worded "used once app is ready", unlike the other readiness errors, which say "called after" or
// "called before".
inline constexpr char kConfigureHostResolverBeforeReadyError[] =
    "app.configureHostResolver() can only be used once app is ready";
static_assert(std::string_view(kEnableBuiltInResolverError).size() == 39);
static_assert(std::string_view(kEnableHappyEyeballsError).size() == 37);
static_assert(std::string_view(kSecureDnsModeError).size() == 52);
static_assert(std::string_view(kSecureDnsServersError).size() == 44);
static_assert(std::string_view(kEnableAdditionalDnsQueryTypesError).size() ==
              47);
// The 26 includes the blank after the colon, so the template can be appended directly.
static_assert(std::string_view(kInvalidDnsTemplatePrefix).size() == 26);
static_assert(std::string_view(kConfigureHostResolverBeforeReadyError).size() ==
              62);
// The secure-DNS modes, as scripts name them.
inline constexpr char kSecureDnsModeOff[] = "off";
inline constexpr char kSecureDnsModeAutomatic[] = "automatic";
inline constexpr char kSecureDnsModeSecure[] = "secure";

// Why the proxy settings are refused; their options and the unknown-mode
// text are src/net/proxy_options.h's, shared with the sessions.
inline constexpr char kSetProxyBeforeReadyError[] =
    "app.setProxy() can only be called after app is ready.";
// A separate text from the readiness error above, so the message tells a call made too early from
// a missing network context.
inline constexpr char kNoSystemNetworkContextError[] =
    "The system network context is not available.";
// The final full stop is part of the 53 characters. The readiness error of getSystemLocale ends
// without one, so the texts cannot be built from a common ending.
static_assert(std::string_view(kSetProxyBeforeReadyError).size() == 53);
static_assert(std::string_view(kNoSystemNetworkContextError).size() == 44);

// Options of the relaunch method.
inline constexpr char kRelaunchExecPath[] = "execPath";
// The jump-list entries' arguments key has the same text, but nothing ties the two constants
// together.
inline constexpr char kRelaunchArgs[] = "args";
static_assert(std::string_view(kRelaunchExecPath).size() == 8);
static_assert(std::string_view(kRelaunchArgs).size() == 4);

// Error texts of the application object's methods.
inline constexpr char kGetPathErrorPrefix[] = "Failed to get '";
// The prefix ends with the opening quote and the suffix starts with the closing one, so a name
// goes between them as it is: "logs" gives "Failed to get 'logs' path".
inline constexpr char kGetPathErrorSuffix[] = "' path";
inline constexpr char kPathNotAbsoluteError[] = "Path must be absolute";
inline constexpr char kSetPathError[] = "Failed to set path";
// "<prefix><user-data folder>: <what failed and the system's reason>".
inline constexpr char kSingleInstanceLockErrorPrefix[] =
    "Cannot take the single-instance lock in ";
// The limit is written into the text and not taken from a number, so a change of the limit has to
// be made here too.
inline constexpr char kSingleInstanceDataTooLargeError[] =
    "The additional data of requestSingleInstanceLock() is larger than its "
    "limit of 64 MiB once serialized";
inline constexpr char kSystemLocaleBeforeReadyError[] =
    "app.getSystemLocale() can only be called after app is ready";
// Adjacent literals are joined as they stand. The blank at the end of the first part is what
// separates "is" from "ready"; losing it would also break the length check.
inline constexpr char kSetAccessibilityFeaturesBeforeReadyError[] =
    "app.setAccessibilitySupportFeatures() can only be called after app is "
    "ready";
inline constexpr char kSetAccessibilityEnabledBeforeReadyError[] =
    "app.setAccessibilitySupportEnabled() can only be called after app is "
    "ready";
inline constexpr char kUnknownAccessibilityFeaturePrefix[] =
    "Unknown accessibility feature: ";
// From here the direction turns round: this error and the next two are for calls that must come
// before the application is ready, where the ones above are for calls that must wait for it.
inline constexpr char kDisableHardwareAccelerationAfterReadyError[] =
    "app.disableHardwareAcceleration() can only be called before app is "
    "ready";
inline constexpr char kDisableDomainBlockingAfterReadyError[] =
    "app.disableDomainBlockingFor3DAPIs() can only be called before app is "
    "ready";
inline constexpr char kEnableSandboxAfterReadyError[] =
    "app.enableSandbox() can only be called before app is ready";
// Quotes the two kinds of GPU information, which are defined further down as constants; the three
// texts have to change together.
inline constexpr char kGpuInfoTypeError[] =
    "Invalid info type. Use 'complete' or 'basic'";
inline constexpr char kGpuAccessDeniedPrefix[] =
    "GPU access not allowed. Reason: ";
static_assert(std::string_view(kGetPathErrorPrefix).size() == 15);
static_assert(std::string_view(kGetPathErrorSuffix).size() == 6);
static_assert(std::string_view(kPathNotAbsoluteError).size() == 21);
static_assert(std::string_view(kSetPathError).size() == 18);
static_assert(std::string_view(kSystemLocaleBeforeReadyError).size() == 59);
// This text is one character longer than the next, 75 against 74, because "Features" has one
// letter more than "Enabled" and the rest is the same.
static_assert(
    std::string_view(kSetAccessibilityFeaturesBeforeReadyError).size() == 75);
static_assert(
    std::string_view(kSetAccessibilityEnabledBeforeReadyError).size() == 74);
static_assert(std::string_view(kUnknownAccessibilityFeaturePrefix).size() ==
              31);
static_assert(
    std::string_view(kDisableHardwareAccelerationAfterReadyError).size() == 72);
static_assert(std::string_view(kDisableDomainBlockingAfterReadyError).size() ==
              75);
static_assert(std::string_view(kEnableSandboxAfterReadyError).size() == 58);
static_assert(std::string_view(kGpuInfoTypeError).size() == 44);
// Counts the blank after "Reason:", so the reason follows without a separator.
static_assert(std::string_view(kGpuAccessDeniedPrefix).size() == 32);

// The file-icon option and its sizes; any other size is the normal one.
inline constexpr char kFileIconSize[] = "size";
// Only the two special sizes have a constant. The normal size needs none, because it is what every
// other text means.
inline constexpr char kFileIconSmall[] = "small";
inline constexpr char kFileIconLarge[] = "large";
static_assert(std::string_view(kFileIconSize).size() == 4);
// When the shell has no icon for the file.
inline constexpr char kFileIconError[] = "Failed to get file icon.";
static_assert(std::string_view(kFileIconError).size() == 24);

// The two kinds of GPU information.
inline constexpr char kGpuInfoComplete[] = "complete";
inline constexpr char kGpuInfoBasic[] = "basic";

// The accessibility feature of bit 3.
inline constexpr char kExtendedPropertiesFeature[] = "extendedProperties";
static_assert(std::string_view(kExtendedPropertiesFeature).size() == 18);

// Events of the application object, after a fresh event object.
inline constexpr char kBeforeQuitEvent[] = "before-quit";
// Event names are lower case with hyphens, while method names are in camel case. A listener
// registered under another spelling is simply never called.
inline constexpr char kWillQuitEvent[] = "will-quit";
inline constexpr char kWindowAllClosedEvent[] = "window-all-closed";
// With the exit code.
inline constexpr char kQuitEvent[] = "quit";
inline constexpr char kWillFinishLaunchingEvent[] = "will-finish-launching";
// With the launch information.
inline constexpr char kReadyEvent[] = "ready";
// With whether accessibility support is on.
inline constexpr char kAccessibilitySupportChangedEvent[] =
    "accessibility-support-changed";
// Without arguments, when what the engine knows of the GPU changed.
inline constexpr char kGpuInfoUpdateEvent[] = "gpu-info-update";
// With the details of a non-renderer child process that crashed or was
// killed, or of a renderer whose process ended.
inline constexpr char kChildProcessGoneEvent[] = "child-process-gone";
// Hyphens count as characters: "before-quit" is 6 and 4 letters with one hyphen, 11 in all.
static_assert(std::string_view(kBeforeQuitEvent).size() == 11);
static_assert(std::string_view(kWillQuitEvent).size() == 9);
static_assert(std::string_view(kWindowAllClosedEvent).size() == 17);
// The event has the same text as the quit method. One is an event name and the other a property
// name, so they do not collide.
static_assert(std::string_view(kQuitEvent).size() == 4);
static_assert(std::string_view(kWillFinishLaunchingEvent).size() == 21);
static_assert(std::string_view(kReadyEvent).size() == 5);
static_assert(std::string_view(kAccessibilitySupportChangedEvent).size() == 29);
static_assert(std::string_view(kGpuInfoUpdateEvent).size() == 15);
static_assert(std::string_view(kChildProcessGoneEvent).size() == 18);
// A page's certificate questions: (contents, URL, error text, certificate,
// decision function, main-frame flag) and (contents, "host:port",
// certificates, selection function).
inline constexpr char kCertificateErrorEvent[] = "certificate-error";
inline constexpr char kSelectClientCertificateEvent[] =
    "select-client-certificate";
// Thrown by the selection function for a value neither null nor an object.
inline constexpr char kCertificateNotObjectError[] =
    "Expected certificate object or null";
static_assert(std::string_view(kCertificateErrorEvent).size() == 17);
static_assert(std::string_view(kSelectClientCertificateEvent).size() == 25);
// This is the text RunCertificateSelection throws, also when the function is called without an
// argument.
static_assert(std::string_view(kCertificateNotObjectError).size() == 35);
// With the other instance's arguments, working directory and data.
inline constexpr char kSecondInstanceEvent[] = "second-instance";
static_assert(std::string_view(kSecondInstanceEvent).size() == 15);

// Properties of the child-process-gone details, in this order; the name is
// left out when the child has none.
inline constexpr char kGoneType[] = "type";
// Scripts read these keys as plain property names, so a renamed key shows up there as undefined
// and not as an error.
inline constexpr char kGoneReason[] = "reason";
inline constexpr char kGoneExitCode[] = "exitCode";
inline constexpr char kGoneServiceName[] = "serviceName";
inline constexpr char kGoneName[] = "name";
static_assert(std::string_view(kGoneType).size() == 4);
static_assert(std::string_view(kGoneReason).size() == 6);
static_assert(std::string_view(kGoneExitCode).size() == 8);
static_assert(std::string_view(kGoneServiceName).size() == 11);
static_assert(std::string_view(kGoneName).size() == 4);

// Properties of a process's metrics, in this order; the service name and
// the name are left out when empty.
inline constexpr char kMetricsCpu[] = "cpu";
inline constexpr char kMetricsPid[] = "pid";
inline constexpr char kMetricsCreationTime[] = "creationTime";
inline constexpr char kMetricsMemory[] = "memory";
inline constexpr char kMetricsIntegrityLevel[] = "integrityLevel";
inline constexpr char kMetricsSandboxed[] = "sandboxed";
// As with the GPU methods, the abbreviation is in capitals inside the text: "cumulativeCPUUsage"
// and "percentCPUUsage", each with a double U where the words meet.
inline constexpr char kCpuCumulativeUsage[] = "cumulativeCPUUsage";
inline constexpr char kCpuPercentUsage[] = "percentCPUUsage";
inline constexpr char kCpuIdleWakeups[] = "idleWakeupsPerSecond";
inline constexpr char kMemoryWorkingSetSize[] = "workingSetSize";
inline constexpr char kMemoryPeakWorkingSetSize[] = "peakWorkingSetSize";
inline constexpr char kMemoryPrivateBytes[] = "privateBytes";
// The metrics' process kind, service name and name have no constants in this group; the
// child-process-gone keys above have those texts.
static_assert(std::string_view(kMetricsCpu).size() == 3);
static_assert(std::string_view(kMetricsPid).size() == 3);
static_assert(std::string_view(kMetricsCreationTime).size() == 12);
static_assert(std::string_view(kMetricsMemory).size() == 6);
static_assert(std::string_view(kMetricsIntegrityLevel).size() == 14);
static_assert(std::string_view(kMetricsSandboxed).size() == 9);
static_assert(std::string_view(kCpuCumulativeUsage).size() == 18);
static_assert(std::string_view(kCpuPercentUsage).size() == 15);
static_assert(std::string_view(kCpuIdleWakeups).size() == 20);
static_assert(std::string_view(kMemoryWorkingSetSize).size() == 14);
static_assert(std::string_view(kMemoryPeakWorkingSetSize).size() == 18);
static_assert(std::string_view(kMemoryPrivateBytes).size() == 12);

// Keys of jump-list categories and entries. The kind and the category name
// share the texts of the metrics' process kind and display name.
inline constexpr char kJumpKind[] = "type";
inline constexpr char kJumpGroupName[] = "name";
inline constexpr char kJumpGroupEntries[] = "items";
inline constexpr char kJumpPath[] = "path";
inline constexpr char kJumpProgram[] = "program";
inline constexpr char kJumpTitle[] = "title";
inline constexpr char kJumpIconPath[] = "iconPath";
inline constexpr char kJumpIconIndex[] = "iconIndex";
// A jump-list entry says "args" where a user task says "arguments". The two are not
// interchangeable: an object written with the wrong one lacks the key the other form looks for.
inline constexpr char kJumpArguments[] = "args";
inline constexpr char kJumpDescription[] = "description";
inline constexpr char kJumpWorkingDirectory[] = "workingDirectory";
// A user task's arguments.
inline constexpr char kTaskArguments[] = "arguments";
static_assert(std::string_view(kTaskArguments).size() == 9);
// Compared with the other constant and not by length, so the two texts cannot drift apart:
// changing one alone stops the build. The category name below is tied in the same way.
static_assert(std::string_view(kJumpKind) == kGoneType);
static_assert(std::string_view(kJumpGroupName) == kGoneName);
static_assert(std::string_view(kJumpGroupEntries).size() == 5);
static_assert(std::string_view(kJumpPath).size() == 4);
static_assert(std::string_view(kJumpProgram).size() == 7);
static_assert(std::string_view(kJumpTitle).size() == 5);
static_assert(std::string_view(kJumpIconPath).size() == 8);
static_assert(std::string_view(kJumpIconIndex).size() == 9);
static_assert(std::string_view(kJumpArguments).size() == 4);
static_assert(std::string_view(kJumpDescription).size() == 11);
static_assert(std::string_view(kJumpWorkingDirectory).size() == 16);

// Kinds of entries and categories, as scripts name them.
inline constexpr char kJumpEntryFile[] = "file";
inline constexpr char kJumpEntrySeparator[] = "separator";
// The entry kind is "task" and the category kind is "tasks". Both are plain character arrays, so
// the compiler does not notice when one is used for the other.
inline constexpr char kJumpEntryTask[] = "task";
inline constexpr char kJumpGroupCustom[] = "custom";
inline constexpr char kJumpGroupFrequent[] = "frequent";
inline constexpr char kJumpGroupRecent[] = "recent";
inline constexpr char kJumpGroupTasks[] = "tasks";

// The jump-list settings.
inline constexpr char kJumpMinItems[] = "minItems";
inline constexpr char kJumpRemovedItems[] = "removedItems";
static_assert(std::string_view(kJumpMinItems).size() == 8);
static_assert(std::string_view(kJumpRemovedItems).size() == 12);

// Results of setting the jump list.
inline constexpr char kJumpResultOk[] = "ok";
// The specific failures end in "Error" with a capital, while the general one is just "error". A
// script that tests for the capitalised ending would miss the general failure, so comparing with
// "ok" is the simpler test.
inline constexpr char kJumpResultArgumentError[] = "argumentError";
inline constexpr char kJumpResultError[] = "error";
inline constexpr char kJumpResultSeparatorError[] = "invalidSeparatorError";
inline constexpr char kJumpResultFileTypeError[] = "fileTypeRegistrationError";
inline constexpr char kJumpResultAccessDeniedError[] =
    "customCategoryAccessDeniedError";
static_assert(std::string_view(kJumpResultSeparatorError).size() == 21);
// Adds the ending to the length check above: a text of 21 characters that does not end in
// "torError" is refused as well.
static_assert(
    std::string_view(kJumpResultSeparatorError).ends_with("torError"));
static_assert(std::string_view(kJumpResultFileTypeError).size() == 25);
// An upper limit and not an exact length. The text has 31 characters, so it could grow by three
// before the build stops.
static_assert(std::string_view(kJumpResultAccessDeniedError).size() <= 34);

// Null is named as a valid argument beside the array, so this error is for the values that are
// neither.
inline constexpr char kJumpListArgumentError[] =
    "Argument must be null or an array of categories";
inline constexpr char kJumpListBeginFailedLog[] =
    "Failed to begin the jump list settings";
inline constexpr char kJumpListCommitFailedLog[] =
    "Failed to commit changes to custom jump list.";
// Of these three texts only the last, the commit failure, ends with a full stop, and its 45
// characters include it.
static_assert(std::string_view(kJumpListArgumentError).size() == 47);
static_assert(std::string_view(kJumpListBeginFailedLog).size() == 38);
static_assert(std::string_view(kJumpListCommitFailedLog).size() == 45);

// The default application user-model id; "$1" stands for the executable's
// product name.
inline constexpr char kDefaultAppIdFormat[] = "vireo.app.id.$1";
// DefaultAppId finds the placeholder at index 13, the last two of the 15 characters, and puts the
// product name in its place. The length check also fails when the placeholder is simply dropped,
// which that replacement could not survive.
static_assert(std::string_view(kDefaultAppIdFormat).size() == 15);

// The keys of the GPU dictionary's nested records: the adapters' list and
// the five record kinds.
inline constexpr char kGpuDeviceKey[] = "gpuDevice";
// This key and the next two differ only in "video" or "image" and "Decode" or "Encode", pairs of
// equal length. All three have 38 characters, so the length check below cannot tell them apart and
// a mix-up has to be caught by reading.
inline constexpr char kVideoDecodeProfileKey[] =
    "videoDecodeAcceleratorSupportedProfile";
inline constexpr char kVideoEncodeProfileKey[] =
    "videoEncodeAcceleratorSupportedProfile";
inline constexpr char kImageDecodeProfileKey[] =
    "imageDecodeAcceleratorSupportedProfile";
inline constexpr char kOverlayInfoKey[] = "overlayInfo";
inline constexpr char kAuxAttributesKey[] = "auxAttributes";
static_assert(std::string_view(kGpuDeviceKey).size() == 9 &&
              std::string_view(kVideoDecodeProfileKey).size() == 38 &&
              std::string_view(kVideoEncodeProfileKey).size() == 38 &&
              std::string_view(kImageDecodeProfileKey).size() == 38 &&
              std::string_view(kOverlayInfoKey).size() == 11 &&
              std::string_view(kAuxAttributesKey).size() == 13);

}  // namespace vireo::app_names

#endif  // SRC_API_APP_APP_NAMES_H_
