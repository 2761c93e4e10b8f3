#ifndef SRC_BROWSER_APP_BROWSER_PROCESS_H_
#define SRC_BROWSER_APP_BROWSER_PROCESS_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/browser_process.h"
#include "src/browser/system_network_manager.h"

namespace base {
class CommandLine;
class FilePath;
}  // namespace base

class PrefService;
class ValueMapPrefStore;
class WriteablePrefStore;

namespace content {
class NetworkQualityObserver;
}  // namespace content

namespace network {
class NetworkQualityTracker;
}  // namespace network

namespace vireo {

// The runtime's process-wide browser services: the local-state preferences
// and the locales. Owned by the browser main parts; published as
// `g_browser_process` for its whole life. Lives on the UI thread.
class AppBrowserProcess : public BrowserProcess {
 public:
  AppBrowserProcess();
  ~AppBrowserProcess() override;

  // The local-state file: `kLocalStateFileName` in the browser-context
  // storage root, which must be known (a fatal check otherwise).
  static base::FilePath GetLocalStateFilePath();

  // Creates the local-state preferences: the proxy switches of the command
  // line over the local-state file (read now; a missing or unreadable file
  // leaves the defaults), over the registered defaults. Replaces any
  // earlier ones. Needs the thread pool for the file's later writes.
  void InitPreferences();
  // The process's object, while it lives; null otherwise.
  static AppBrowserProcess* Get();

  // The system network context over the local-state preferences. Called in
  // the thread-creation stage.
  void CreateSystemNetwork();
  // Null before `CreateSystemNetwork` and after `ShutdownServices`.
  SystemNetworkManager* system_network_manager() {
    return system_network_manager_.get();
  }
  // The network-quality observer and the other services the main loop
  // needs. Called just before the main loop.
  void StartServices();
  // Made on first use, following the network service's estimates.
  network::NetworkQualityTracker* GetNetworkQualityTracker();
  // Null before `StartServices`.
  content::NetworkQualityObserver* network_quality_observer() {
    return network_quality_observer_.get();
  }
  // Writes pending local-state changes. Called after the main loop.
  void ShutdownServices();

  // Keeps the system locale.
  void StoreLocale(const std::string& locale);
  const std::string& GetSystemLocale() const { return system_locale_; }

  // BrowserProcess:
  PrefService* local_state() override;
  const std::string& GetApplicationLocale() override;
  void SetApplicationLocale(const std::string& locale) override;

 private:
  std::unique_ptr<PrefService> local_state_;
  std::unique_ptr<SystemNetworkManager> system_network_manager_;
  std::unique_ptr<network::NetworkQualityTracker> network_quality_tracker_;
  std::unique_ptr<content::NetworkQualityObserver> network_quality_observer_;
  std::string application_locale_;
  std::string system_locale_;
  // The layer of the proxy settings taken from switches; shared with
  // `local_state_`.
  scoped_refptr<ValueMapPrefStore> command_line_prefs_;
};

// The proxy preference that the proxy switches of `command_line` ask for;
// none when they ask for nothing.
std::optional<base::Value::Dict> ProxySwitchesDictionary(
    const base::CommandLine& command_line);
// Writes the proxy preference that the proxy switches of `command_line`
// ask for into `store`, without counting it as a change; writes nothing
// when there is none.
void ApplyProxySwitchesToPrefs(const base::CommandLine& command_line,
                               WriteablePrefStore* store);
// The same for the process's own command line.
void ApplyProxySwitchesToPrefs(WriteablePrefStore* store);

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_PROCESS_H_
