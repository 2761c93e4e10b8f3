#ifndef SRC_BROWSER_BROWSER_NAMES_H_
#define SRC_BROWSER_BROWSER_NAMES_H_

#include <iterator>
#include <string_view>

#include "platform/content/public/common/content_switches.h"
#include "src/common/renderer_switches.h"
#include "src/common/scheme_switches.h"

namespace vireo {

// Switches the browser client gives renderers.
namespace switches {
// The application's own path.
inline constexpr char kAppPath[] = "app-path";
// Makes the renderer log each use of a script interface that a filter
// refused.
inline constexpr char kTraceApiFilterHits[] = "trace-api-filter-hits";
// The renderer runs the service-worker preload scripts of its context.
inline constexpr char kServiceWorkerPreload[] = "service-worker-preload";
static_assert(std::string_view(kAppPath).size() == 8);
static_assert(std::string_view(kTraceApiFilterHits).size() == 21);
static_assert(std::string_view(kServiceWorkerPreload).size() == 22);

// The network service's authentication settings.
inline constexpr char kAuthServerAllowlist[] = "auth-server-allowlist";
inline constexpr char kAuthNegotiateDelegateAllowlist[] =
    "auth-negotiate-delegate-allowlist";
inline constexpr char kEnableAuthNegotiatePort[] = "enable-auth-negotiate-port";
inline constexpr char kDisableNtlmV2[] = "disable-ntlm-v2";
static_assert(std::string_view(kAuthServerAllowlist).size() == 21);
static_assert(std::string_view(kAuthNegotiateDelegateAllowlist).size() == 33);
static_assert(std::string_view(kEnableAuthNegotiatePort).size() == 26);
static_assert(std::string_view(kDisableNtlmV2).size() == 15);
}  // namespace switches

// The first of the authentication schemes the network service may answer.
inline constexpr char kBasicAuthScheme[] = "basic";
static_assert(std::string_view(kBasicAuthScheme).size() == 5);

// Node's names on the browser's `process` that a quit reads and writes.
inline constexpr char kProcessObjectName[] = "process";
inline constexpr char kProcessExitCodeProperty[] = "exitCode";
inline constexpr char kProcessExitingProperty[] = "_exiting";

// When it exists, renderers get `switches::kTraceApiFilterHits`.
inline constexpr char kTraceApiFilterHitsVariable[] =
    "VIREO_ENABLE_API_FILTER_TRACE";
static_assert(std::string_view(kTraceApiFilterHitsVariable).size() == 29);

// Switches of the browser's command line that utility and renderer
// processes get with the same value.
inline constexpr const char* kCopiedChildSwitches[] = {
    ::switches::kEnableLogging,
    ::switches::kLogFile,
    ::switches::kLoggingLevel,
    ::switches::kV,
    ::switches::kVModule,
    ::switches::kJavaScriptFlags,
    ::switches::kDisableHttpCache,
    ::switches::kHostRules,
    ::switches::kLang,
    // The privileged schemes the main script registered.
    switches::kSecureSchemes,
    switches::kBypassCspSchemes,
    switches::kCorsSchemes,
    switches::kFetchSchemes,
    switches::kServiceWorkerSchemes,
    switches::kStandardSchemes,
    switches::kStreamingSchemes,
    switches::kCodeCacheSchemes,
};
static_assert(std::size(kCopiedChildSwitches) == 17);

// Crash annotations that show which executable a child was to run when it
// was not the browser's own.
inline constexpr char kChildProgramCrashKey[] = "child-program";
inline constexpr char kChildProcessExeCrashKey[] = "child-process-exe";

// The local-state preference file, in the browser-context storage root.
inline constexpr char kLocalStateFileName[] = "Local State";
static_assert(std::string_view(kLocalStateFileName).size() == 11);

// The runtime's path key of the browser-context storage root (the
// application's own path provider answers it).
inline constexpr int kSessionDataDirPathKey = 11002;

// The login event of a page or of the application, and the keys of its
// details in their order.
inline constexpr char kLoginEvent[] = "login";
inline constexpr char kLoginUrl[] = "url";
inline constexpr char kLoginProcessId[] = "pid";
inline constexpr char kLoginIsMainFrame[] = "isMainFrame";
inline constexpr char kLoginIsNavigation[] = "isRequestForNavigation";
inline constexpr char kLoginFirstAttempt[] = "firstAuthAttempt";
inline constexpr char kLoginResponseHeaders[] = "responseHeaders";
static_assert(std::string_view(kLoginEvent).size() == 5);
static_assert(std::string_view(kLoginUrl).size() == 3);
static_assert(std::string_view(kLoginProcessId).size() == 3);
static_assert(std::string_view(kLoginIsMainFrame).size() == 11);
static_assert(std::string_view(kLoginIsNavigation).size() == 22 &&
              std::string_view(kLoginIsNavigation).ends_with("vigation"));
static_assert(std::string_view(kLoginFirstAttempt).size() == 16);
static_assert(std::string_view(kLoginResponseHeaders).size() == 15);
// The challenge's keys.
inline constexpr char kAuthIsProxy[] = "isProxy";
inline constexpr char kAuthScheme[] = "scheme";
inline constexpr char kAuthHost[] = "host";
inline constexpr char kAuthPort[] = "port";
inline constexpr char kAuthRealm[] = "realm";

// The local state's setting of whether persistent contexts keep their
// network files in their data folder.
inline constexpr char kNetworkDataMigrationPref[] =
    "network.migrate_to_data_dir";
static_assert(std::string_view(kNetworkDataMigrationPref).size() == 27);
// A persistent context's network data, cache and dictionary folders, and its
// network files, relative to its storage path.
inline constexpr char kNetworkDataDirectoryName[] = "Network";
inline constexpr char kNetworkCacheDirectoryName[] = "Cache";
inline constexpr char kSharedDictionaryDirectoryName[] = "Shared Dictionary";
inline constexpr char kCookieDatabaseName[] = "Cookies";
inline constexpr char kTrustTokenDatabaseName[] = "Trust Tokens";
inline constexpr char kReportingAndNelStoreName[] = "Reporting and NEL";
inline constexpr char kTransportSecurityFileName[] = "TransportSecurity";

}  // namespace vireo

#endif  // SRC_BROWSER_BROWSER_NAMES_H_
