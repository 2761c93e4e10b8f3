/*
 * Sets up and tears down the browser process's preferences and network services in stages.
 * `InitPreferences` needs the session-data directory registered with the path service, and builds
 * `local_state_`; `CreateSystemNetwork` then passes that object to the network manager, so the two
 * must run in this order. The constructor publishes the object through two globals that the
 * destructor clears. The free functions at the end turn proxy switches into one preference, which
 * `InitPreferences` places in the layer above the file.
 */
#include "src/browser/app_browser_process.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/json_pref_store.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/pref_service_factory.h"
#include "platform/base/prefs/proxy_config_dictionary.h"
#include "platform/base/prefs/value_map_pref_store.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/network_quality_observer_factory.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/network/public/cpp/network_quality_tracker.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_helpers.h"
#include "src/browser/browser_names.h"
#include "src/browser/key_store_setup.h"
#include "src/common/crash_keys.h"
#include "src/common/url_constants.h"

namespace vireo {
namespace {

AppBrowserProcess* g_app_browser_process = nullptr;

// Scripts of the main process see a refused crash key as a process warning.
void WarnOfCrashKey(std::string_view warning, std::string_view type) {
  // Without a main isolate there is no script to receive a process warning, so the text goes to
  // the log and `type` is dropped.
  if (!GetMainIsolate()) {
    LOG(WARNING) << warning;
    return;
  }
  EmitProcessWarningInBrowser(warning, type);
}

}  // namespace

AppBrowserProcess::AppBrowserProcess() {
  // A second object would overwrite the globals, and whichever died first would clear them for the
  // other.
  CHECK(!g_browser_process);
  g_browser_process = this;
  // Kept beside `g_browser_process` with the concrete type, so `Get` needs no downcast.
  g_app_browser_process = this;
  SetCrashKeyWarningSink(&WarnOfCrashKey);
}

AppBrowserProcess::~AppBrowserProcess() {
  SetCrashKeyWarningSink(nullptr);
  // Unpublished first, so that nothing reaches members being destroyed.
  g_browser_process = nullptr;
  g_app_browser_process = nullptr;
}

// static
AppBrowserProcess* AppBrowserProcess::Get() {
  return g_app_browser_process;
}

// static
base::FilePath AppBrowserProcess::GetLocalStateFilePath() {
  base::FilePath directory;
  CHECK(base::PathService::Get(kSessionDataDirPathKey, &directory));
  return directory.Append(kLocalStateFileName);
}

void AppBrowserProcess::InitPreferences() {
  PrefServiceFactory factory;
  auto registry = base::MakeRefCounted<PrefRegistrySimple>();
  // Each part registers its own preferences, and all must do so before `factory.Create` takes the
  // registry away.
  proxy_config::RegisterPrefs(registry.get());
  RegisterKeyStorePrefs(registry.get());
  SystemNetworkManager::RegisterPrefs(registry.get());

  command_line_prefs_ = base::MakeRefCounted<ValueMapPrefStore>();
  ApplyProxySwitchesToPrefs(command_line_prefs_.get());
  factory.set_command_line_prefs(command_line_prefs_);

  base::FilePath path = GetLocalStateFilePath();
  {
    // The file is read synchronously on this thread; the inner scope ends the permission to block
    // as soon as the store is loaded.
    base::ScopedAllowBlocking allow_blocking;
    // Later writes go to one sequence, so they cannot overtake each other, and BLOCK_SHUTDOWN
    // makes the thread pool finish those already posted before it shuts down.
    auto user_prefs = base::MakeRefCounted<JsonPrefStore>(
        path, base::ThreadPool::CreateSequencedTaskRunner(
                  {base::MayBlock(), base::TaskPriority::USER_VISIBLE,
                   base::TaskShutdownBehavior::BLOCK_SHUTDOWN}));
    // Whatever went wrong reading, the defaults stand.
    user_prefs->ReadPrefs();
    factory.set_user_prefs(std::move(user_prefs));
  }
  local_state_ = factory.Create(std::move(registry));
}

void AppBrowserProcess::CreateSystemNetwork() {
  // A web-safe scheme may be requested by any child process.
  content::ChildProcessSecurityPolicy::GetInstance()->RegisterWebSafeScheme(
      kRuntimeScheme);
  // `InitPreferences` must have run, or the manager would be handed null.
  system_network_manager_ =
      std::make_unique<SystemNetworkManager>(local_state_.get());
}

void AppBrowserProcess::StartServices() {
  network_quality_observer_ =
      content::CreateNetworkQualityObserver(GetNetworkQualityTracker());
}

network::NetworkQualityTracker* AppBrowserProcess::GetNetworkQualityTracker() {
  if (!network_quality_tracker_) {
    // The tracker gets a callback that fetches the network service, not a pointer to one instance.
    network_quality_tracker_ = std::make_unique<network::NetworkQualityTracker>(
        base::BindRepeating(&content::GetNetworkService));
  }
  return network_quality_tracker_.get();
}

void AppBrowserProcess::ShutdownServices() {
  // Null when shutdown comes before `InitPreferences` ran.
  if (local_state_) {
    local_state_->CommitPendingWrite();
  }
  // The manager goes while the network service is still up; the service is shut down last.
  system_network_manager_.reset();
  content::ShutDownNetworkService();
}

void AppBrowserProcess::StoreLocale(const std::string& locale) {
  system_locale_ = locale;
}

PrefService* AppBrowserProcess::local_state() {
  return local_state_.get();
}

const std::string& AppBrowserProcess::GetApplicationLocale() {
  return application_locale_;
}

void AppBrowserProcess::SetApplicationLocale(const std::string& locale) {
  application_locale_ = locale;
}

// The order of the tests is the precedence, and the first switch present decides alone. With both
// `kProxyPacUrl` and `kProxyServer` given, the PAC dictionary is returned and the server is never
// read. A bypass list without `kProxyServer` yields nothing.
std::optional<base::Value::Dict> ProxySwitchesDictionary(
    const base::CommandLine& command_line) {
  if (command_line.HasSwitch(::switches::kNoProxyServer)) {
    return ProxyConfigDictionary::CreateDirect();
  }
  if (command_line.HasSwitch(::switches::kProxyPacUrl)) {
    // Not mandatory: when the script cannot be used, connections may fall back to going direct.
    return ProxyConfigDictionary::CreatePacScript(
        command_line.GetSwitchValueASCII(::switches::kProxyPacUrl),
        /*pac_mandatory=*/false);
  }
  if (command_line.HasSwitch(::switches::kProxyAutoDetect)) {
    return ProxyConfigDictionary::CreateAutoDetect();
  }
  if (command_line.HasSwitch(::switches::kProxyServer)) {
    return ProxyConfigDictionary::CreateFixedServers(
        command_line.GetSwitchValueASCII(::switches::kProxyServer),
        command_line.GetSwitchValueASCII(::switches::kProxyBypassList));
  }
  return std::nullopt;
}

void ApplyProxySwitchesToPrefs(const base::CommandLine& command_line,
                               WriteablePrefStore* store) {
  std::optional<base::Value::Dict> proxy =
      ProxySwitchesDictionary(command_line);
  // Leaving the store untouched lets the file's proxy setting, or else the registered default,
  // show through.
  if (!proxy) {
    return;
  }
  store->SetValueSilently(proxy_config::prefs::kProxy,
                          base::Value(std::move(*proxy)));
}

void ApplyProxySwitchesToPrefs(WriteablePrefStore* store) {
  ApplyProxySwitchesToPrefs(*base::CommandLine::ForCurrentProcess(), store);
}

}  // namespace vireo
