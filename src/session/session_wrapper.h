#ifndef SRC_SESSION_SESSION_WRAPPER_H_
#define SRC_SESSION_SESSION_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>
#include <v8-template.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/unguessable_token.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/gin/wrapper_info.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/common/preload_script.h"

namespace content {
class BrowserContext;
class WebContents;
}  // namespace content

namespace gin {
class Arguments;
}

namespace gin {
class Arguments;
}

namespace vireo {

class ProxyLookupQueue;
class SessionDictionaryObserver;

class AppBrowserContext;

// The script's handle on one browser context: at most one per context,
// made on first request and kept (pinned) until the script environment
// shuts down. Lives on the UI thread.
// TODO: the session's remaining methods and accessors, listed in
// docs/api/session.md.
class SessionWrapper : public WrappedObjectBase,
                       public ExitCleanupRegistrant,
                       public content::DownloadManager::Observer {
 public:
  static gin::WrapperInfo kWrapperInfo;
  // The key of the session's record on its browser context.
  static const char kUserDataKey;

  using Created = std::pair<v8::Local<v8::Object>, SessionWrapper*>;

  // Emits `name` on the session of `browser_context` with the event,
  // `details` and a one-time answer function running `callback`; answers
  // the event's prevented flag, false without emitting when the session has
  // no script object. `listened` tells whether any listener heard it.
  static bool EmitCancelable(content::BrowserContext* browser_context,
                             std::string_view name,
                             base::Value::Dict details,
                             NativeFunctionCallback callback,
                             bool* listened = nullptr);

  // The session of `browser_context`, or null; never makes one.
  static SessionWrapper* FromBrowserContext(
      content::BrowserContext* browser_context);
  // The session of `browser_context`, made when there is none: its script
  // side's set-up runs and the application announces it. Both members are
  // null when no script object could be had.
  static Created GetOrCreate(v8::Isolate* isolate,
                             AppBrowserContext* browser_context);
  // "" is the default context, "persist:<name>" a persistent one, any
  // other name one in memory.
  static Created ForPartition(v8::Isolate* isolate,
                              const std::string& partition,
                              base::Value::Dict options);
  // None, with the path error thrown, for an empty or relative path.
  static std::optional<Created> ForStoragePath(v8::Isolate* isolate,
                                               const base::FilePath& path,
                                               base::Value::Dict options);

  // The application's script object, which new sessions are announced on;
  // empty when it could not be had. The application module, which sits
  // above sessions, hands it over when it registers; without it no session
  // is announced.
  using AppObjectGetter = v8::Local<v8::Object> (*)(v8::Isolate* isolate);
  static void SetAppObjectGetter(AppObjectGetter getter);

  // The script object of a page's contents (null for none). The contents
  // module sits above sessions and hands it over when it registers; without
  // it the download event carries null.
  using WebContentsConverter =
      v8::Local<v8::Value> (*)(v8::Isolate* isolate,
                               content::WebContents* web_contents);
  static void SetWebContentsConverter(WebContentsConverter converter);

  // Makes the extensions object of a session's browser context (empty
  // when none could be made). The extension support sits above sessions
  // and hands it over at start-up; without it the accessor reads as
  // undefined.
  using ExtensionsObjectMaker =
      v8::Local<v8::Object> (*)(v8::Isolate* isolate,
                                content::BrowserContext* browser_context);
  static void SetExtensionsObjectMaker(ExtensionsObjectMaker maker);

  // The session class's constructor function in `context`; see
  // `GetConstructorFunction`.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  SessionWrapper(const SessionWrapper&) = delete;
  SessionWrapper& operator=(const SessionWrapper&) = delete;

  // Never null; outlives the session.
  AppBrowserContext* browser_context() const { return browser_context_; }
  // The web-request object: made on first use, then kept with the session.
  v8::Local<v8::Value> GetWebRequest(v8::Isolate* isolate);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::DownloadManager::Observer:
  void OnDownloadCreated(content::DownloadManager* manager,
                         download::DownloadItem* item) override;

 private:
  SessionWrapper(v8::Isolate* isolate, AppBrowserContext* browser_context);
  ~SessionWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  void Pin(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void RunInitHook(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void AnnounceToApp(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // Script methods.
  // The permission and device hooks: a function, or null to clear; any
  // other value throws and keeps the hook.
  void InstallPermissionRequestHook(v8::Local<v8::Value> value,
                                    gin::Arguments* args);
  void InstallPermissionCheckHook(v8::Local<v8::Value> value,
                                  gin::Arguments* args);
  void InstallDevicePermissionHook(v8::Local<v8::Value> value,
                                   gin::Arguments* args);
  void InstallUsbClassHook(v8::Local<v8::Value> value, gin::Arguments* args);
  void InstallPairingHook(v8::Local<v8::Value> value, gin::Arguments* args);
  // What a page's display capture gets: a function answering with the
  // sources, or null.
  void InstallDisplayMediaHook(v8::Local<v8::Value> value,
                               gin::Arguments* args);
  // Server certificates of the default partition are judged by a function
  // from now on, or by the network service again for null.
  void InstallCertVerifyProcedure(v8::Local<v8::Value> value,
                                  gin::Arguments* args);
  bool IsPersistent();
  void SetSslConfig(network::mojom::SSLConfigPtr config);
  std::string RegisterPreloadScript(v8::Isolate* isolate, PreloadScript script);
  void UnregisterPreloadScript(v8::Isolate* isolate, const std::string& id);
  v8::Local<v8::Value> GetPreloadScripts(v8::Isolate* isolate);
  v8::Local<v8::Value> GetStoragePath(v8::Isolate* isolate);
  // The protocol object, made with the session.
  v8::Local<v8::Value> GetProtocol(v8::Isolate* isolate);
  // Downloads (session_downloads.cc).
  static void FillDownloadMethods(v8::Isolate* isolate,
                                  v8::Local<v8::ObjectTemplate> prototype);
  void SetDownloadPath(const base::FilePath& path);
  v8::Local<v8::Value> GetBlobData(v8::Isolate* isolate, const std::string& id);
  void DownloadUrl(gin::Arguments* args);
  void CreateInterruptedDownload(gin::Arguments* args);
  // The HTTP and code caches and the browsing data (session_caches.cc).
  static void FillCacheMethods(v8::Isolate* isolate,
                               v8::Local<v8::ObjectTemplate> prototype);
  v8::Local<v8::Promise> GetCacheSize(v8::Isolate* isolate);
  v8::Local<v8::Promise> ClearCache(v8::Isolate* isolate);
  void SetCodeCachePath(gin::Arguments* args);
  v8::Local<v8::Promise> ClearCodeCaches(gin::Arguments* args);
  // session_browsing_data.cc.
  static void FillBrowsingDataMethods(v8::Isolate* isolate,
                                      v8::Local<v8::ObjectTemplate> prototype);
  v8::Local<v8::Value> ClearBrowsingData(gin::Arguments* args);
  // The shared compression dictionaries (session_shared_dictionaries.cc).
  static void FillSharedDictionaryMethods(
      v8::Isolate* isolate,
      v8::Local<v8::ObjectTemplate> prototype);
  v8::Local<v8::Promise> GetSharedDictionaryUsageInfo(v8::Isolate* isolate);
  v8::Local<v8::Promise> GetSharedDictionaryInfo(gin::Arguments* args);
  v8::Local<v8::Promise> ClearSharedDictionaryCache(v8::Isolate* isolate);
  v8::Local<v8::Promise> ClearSharedDictionaryCacheForIsolationKey(
      gin::Arguments* args);
  // The proxy settings and lookups (session_proxy.cc).
  static void FillSpellcheckMethods(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);
  void ObserveSpellchecker();
  void StopObservingSpellchecker();
  v8::Local<v8::Value> GetSpellCheckerLanguages(v8::Isolate* isolate);
  void SetSpellCheckerLanguages(v8::Isolate* isolate,
                                std::vector<std::string> codes);
  v8::Local<v8::Value> GetAvailableSpellCheckerLanguages(v8::Isolate* isolate);
  void SetSpellCheckerDictionaryDownloadUrl(v8::Isolate* isolate,
                                            const std::string& url);
  v8::Local<v8::Promise> ListWordsInSpellCheckerDictionary(
      v8::Isolate* isolate);
  bool AddWordToSpellCheckerDictionary(const std::string& word);
  bool RemoveWordFromSpellCheckerDictionary(const std::string& word);
  void SetSpellCheckerEnabled(v8::Local<v8::Value> enabled);
  bool IsSpellCheckerEnabled();

  static void FillProxyMethods(v8::Isolate* isolate,
                               v8::Local<v8::ObjectTemplate> prototype);
  v8::Local<v8::Promise> SetProxy(gin::Arguments* args);
  v8::Local<v8::Promise> ResolveProxy(gin::Arguments* args);
  v8::Local<v8::Promise> ReloadProxy(v8::Isolate* isolate);
  void Preconnect(gin::Arguments* args);
  // Made on first read, then kept.
  v8::Local<v8::Value> GetCookies(v8::Isolate* isolate);
  v8::Local<v8::Value> GetServiceWorkerContext(v8::Isolate* isolate);
  v8::Local<v8::Value> GetNetLog(v8::Isolate* isolate);
  v8::Local<v8::Value> GetExtensions(v8::Isolate* isolate);
  v8::Local<v8::Promise> ClearStorageData(gin::Arguments* args);
  void FlushStorageData();
  v8::Local<v8::Value> ResolveHost(gin::Arguments* args);
  v8::Local<v8::Promise> ClearHostResolverCache(v8::Isolate* isolate);
  v8::Local<v8::Promise> ClearAuthCache(v8::Isolate* isolate);
  v8::Local<v8::Promise> CloseAllConnections(v8::Isolate* isolate);
  void EnableNetworkEmulation(gin::Arguments* args);
  void DisableNetworkEmulation();
  void SetUserAgent(gin::Arguments* args);
  std::string GetUserAgent();

  v8::Global<v8::Object> pin_;
  // Turns the spell checker's dictionary notices into events.
  struct DictionaryObserverDeleter {
    void operator()(SessionDictionaryObserver* observer) const;
  };
  std::unique_ptr<SessionDictionaryObserver, DictionaryObserverDeleter>
      dictionary_observer_;
  v8::Global<v8::Object> protocol_;
  v8::Global<v8::Object> cookies_;
  v8::Global<v8::Object> service_workers_;
  v8::Global<v8::Object> net_log_;
  v8::Global<v8::Object> extensions_;
  // Made on the first proxy lookup.
  scoped_refptr<ProxyLookupQueue> proxy_lookup_queue_;
  v8::Global<v8::Object> web_request_;
  raw_ptr<v8::Isolate> isolate_;
  // Names the session's network-emulation profile.
  const base::UnguessableToken emulation_token_;
  raw_ptr<AppBrowserContext> browser_context_;
  base::WeakPtrFactory<SessionWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_WRAPPER_H_
