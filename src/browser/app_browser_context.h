#ifndef SRC_BROWSER_APP_BROWSER_CONTEXT_H_
#define SRC_BROWSER_APP_BROWSER_CONTEXT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/media_stream_request.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "platform/network/public/mojom/url_loader.h"

class PrefService;
class ValueMapPrefStore;

namespace vireo {

class AppPermissionManager;
class BrowserContextHelper;
class CookieChangeRelay;
class GuestViewRegistry;
class MediaIdSaltRecord;
class SchemeHandlerRegistry;

// A browser context of the application: the storage, preferences and
// network state that a session's pages share, in memory or in a directory.
// One per session partition or explicit storage directory, all kept in a
// process-wide registry until `DestroyAll` at shutdown. Lives on the UI
// thread.
class AppBrowserContext : public content::BrowserContext {
 public:
  // The registry's key: kind (0 partition, 1 storage path), name, and the
  // in-memory flag, compared in that order.
  struct RegistryKey {
    int32_t kind = 0;
    std::string name;
    bool in_memory = false;
    friend auto operator<=>(const RegistryKey&, const RegistryKey&) = default;
  };

  // The context of a partition, made with `options` when there is none
  // yet (an existing one ignores them). Persistent names that differ only
  // in ASCII case name one context: their directory is the same.
  static AppBrowserContext* ForPartition(const std::string& partition,
                                         bool in_memory,
                                         base::Value::Dict options);
  // The persistent context of the empty partition.
  static AppBrowserContext* DefaultWithOptions(base::Value::Dict options);
  // The context kept in `path`, which must be absolute. A trailing
  // separator does not make another context.
  static AppBrowserContext* ForStoragePath(const base::FilePath& path,
                                           base::Value::Dict options);
  // Every registered context, in key order.
  static std::vector<AppBrowserContext*> ListAll();
  static bool IsRegistered(const AppBrowserContext* context);
  // Destroys every context, the default one last. Called once the main
  // loop ended.
  static void DestroyAll();

  AppBrowserContext(const AppBrowserContext&) = delete;
  AppBrowserContext& operator=(const AppBrowserContext&) = delete;
  ~AppBrowserContext() override;

  // content::BrowserContext:
  base::FilePath GetPath() override;
  bool IsOffTheRecord() override;
  content::PermissionControllerDelegate* GetPermissionControllerDelegate()
      override;
  // None for a context kept in memory: its zoom levels end with the run.
  std::unique_ptr<content::ZoomLevelDelegate> CreateZoomLevelDelegate(
      const base::FilePath& partition_path) override;

  // Shuts down the context's download manager, when it has one.
  void ShutdownDownloadManager();

  PrefService* prefs() { return prefs_.get(); }
  // The context's own preference layer, above the file's; never null.
  ValueMapPrefStore* in_memory_pref_store() { return own_pref_store_.get(); }
  CookieChangeRelay* cookie_change_relay() {
    return cookie_change_relay_.get();
  }
  SchemeHandlerRegistry* scheme_handler_registry() {
    return scheme_handler_registry_.get();
  }
  BrowserContextHelper* browser_context_helper() {
    return browser_context_helper_.get();
  }
  // Made on first use; never null.
  AppPermissionManager* GetPermissionManager();
  // Made on first use; never null.
  GuestViewRegistry* GetGuestViewRegistry();
  // The salt of the media device ids the context's pages see.
  std::string GetMediaSalt();

  bool use_cache() const { return use_cache_; }
  int32_t max_cache_size() const { return max_cache_size_; }

  // Once set, even to an empty text, the override is the user agent.
  void OverrideUserAgent(const std::string& user_agent);
  std::string GetEffectiveUserAgent() const;

  // The browser process's factory on the default storage partition's
  // network context, made on first use.
  network::mojom::URLLoaderFactory* GetSharedLoaderFactory();

  // The TLS settings for a network context about to be made, and the
  // endpoint that hears later changes (it replaces an earlier one).
  network::mojom::SSLConfigPtr CopySslConfig() const;
  void BindSslConfigClient(
      mojo::PendingRemote<network::mojom::SSLConfigClient> client);
  // Keeps `config` and sends it on when a client is bound.
  void ApplySslSettings(network::mojom::SSLConfigPtr config);

  // The application's choice of what a page's display capture gets: run
  // with the request and a callback answering it once.
  using DisplayMediaHandler =
      base::RepeatingCallback<void(const content::MediaStreamRequest& request,
                                   content::MediaResponseCallback answer)>;
  // Replaces the handler; an empty one clears it.
  void InstallDisplayMediaHandler(DisplayMediaHandler handler);
  // False when no handler is installed: `answer` is then dropped unrun.
  bool RunDisplayMediaRequest(const content::MediaStreamRequest& request,
                              content::MediaResponseCallback answer);

  // Device permissions granted without a handler, by device type and
  // origin.
  void RecordDeviceGrant(const std::string& origin,
                         const base::Value::Dict& device,
                         int32_t device_type);
  void ForgetDeviceGrant(const std::string& origin,
                         const base::Value::Dict& device,
                         int32_t device_type);
  bool HasDeviceGrant(const std::string& origin,
                      const base::Value::Dict& device,
                      int32_t device_type) const;

 private:
  AppBrowserContext(const base::FilePath& storage_path,
                    bool in_memory,
                    base::Value::Dict options);

  static AppBrowserContext* FindOrCreate(const RegistryKey& key,
                                         const base::FilePath& storage_path,
                                         bool in_memory,
                                         base::Value::Dict options);
  void InitPreferences();

  THREAD_CHECKER(thread_checker_);
  scoped_refptr<ValueMapPrefStore> own_pref_store_;
  std::unique_ptr<CookieChangeRelay> cookie_change_relay_;
  std::unique_ptr<PrefService> prefs_;
  std::unique_ptr<GuestViewRegistry> guest_view_registry_;
  std::unique_ptr<AppPermissionManager> permission_manager_;
  std::unique_ptr<MediaIdSaltRecord> media_salt_record_;
  scoped_refptr<BrowserContextHelper> browser_context_helper_;
  std::unique_ptr<SchemeHandlerRegistry> scheme_handler_registry_;
  std::optional<std::string> user_agent_override_;
  const base::FilePath storage_path_;
  const bool in_memory_;
  bool use_cache_ = true;
  int32_t max_cache_size_ = 0;
  mojo::Remote<network::mojom::URLLoaderFactory> shared_loader_factory_;
  network::mojom::SSLConfig ssl_config_;
  mojo::Remote<network::mojom::SSLConfigClient> ssl_config_client_;
  std::map<int32_t, std::map<std::string, std::vector<base::Value::Dict>>>
      device_grants_;
  DisplayMediaHandler display_media_handler_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CONTEXT_H_
