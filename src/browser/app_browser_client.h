#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_H_

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/blink/public/common/network_hints/network_hints_ipc.h"
#include "platform/content/public/browser/bluetooth_chooser.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"
#include "platform/content/public/browser/hid_delegate.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/serial_delegate.h"
#include "platform/content/public/browser/usb_delegate.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/url/origin.h"
#include "src/browser/scheme_handler_registry.h"

namespace vireo {

class AppBrowserContext;

class AppBrowserClientDelegate;
class BadgeWeakHelper;
class NotificationHub;
class PagePreferencesHooks;

// The runtime's browser client, one per browser process, owned by the main
// delegate and published for the rest of the runtime. It holds the
// application locale, the user-agent override and which web contents each
// renderer process serves. Lives on the UI thread; only
// `GetApplicationLocale` is also called on the IO thread.
class AppBrowserClient : public content::ContentBrowserClient,
                         public content::RenderProcessHostObserver {
 public:
  // Whether a frame placed in a process has a parent frame.
  enum class FrameKind { kMainFrame, kSubFrame };

  AppBrowserClient();
  AppBrowserClient(const AppBrowserClient&) = delete;
  AppBrowserClient& operator=(const AppBrowserClient&) = delete;
  ~AppBrowserClient() override;

  // The process's client, or null; unchecked, for callers that run only
  // after start-up.
  static AppBrowserClient* Get();

  // Keeps `locale` for `GetApplicationLocale`: one copy for the IO thread
  // (set there by a posted task once that thread exists) and one for every
  // other thread. Called on the UI thread.
  static void StoreApplicationLocale(const std::string& locale);

  // The application object, which answers the questions scripts decide;
  // null while there is none. Not owned: the application object sets
  // itself when made and clears itself before it goes.
  void set_delegate(AppBrowserClientDelegate* delegate) {
    delegate_ = delegate;
  }
  AppBrowserClientDelegate* delegate() const { return delegate_; }
  // The pages' own preferences; set once at start-up, not owned, lives for
  // the process. Null leaves pages with the client's values.
  void set_page_preferences_hooks(PagePreferencesHooks* hooks) {
    page_preferences_hooks_ = hooks;
  }

  // Binds a frame's renderer-to-main interface to the frame's handler; set
  // once at start-up. Without one no frame gets the interface.
  using FrameIpcBinder =
      base::RepeatingCallback<void(content::RenderFrameHost*,
                                   mojo::PendingAssociatedEndpoint)>;
  void set_frame_ipc_binder(FrameIpcBinder binder) {
    frame_ipc_binder_ = std::move(binder);
  }
  // Binds a service worker's renderer-to-main interface (render process
  // id, version id, endpoint); set once at start-up. Without one no worker
  // gets the interface.
  using WorkerIpcBinder = base::RepeatingCallback<
      void(int, int64_t, mojo::PendingAssociatedEndpoint)>;
  void set_worker_ipc_binder(WorkerIpcBinder binder) {
    worker_ipc_binder_ = std::move(binder);
  }

  // Binds a frame's network-hints pipe to the frame's handler. The session
  // module hands it in at start-up; without it no frame gets the interface.
  using NetworkHintsBinder =
      void (*)(content::RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::NetworkHintsHandler>);
  static void SetNetworkHintsBinder(NetworkHintsBinder binder);

  // Binds a frame's file-system access pipe to its browser end; handed in
  // at start-up. Without it no frame gets the interface.
  using FileSystemAccessBinder =
      void (*)(content::RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::FileSystemAccessHost>);
  static void SetFileSystemAccessBinder(FileSystemAccessBinder binder);
  // The same for a service worker, served for its registered scope.
  using ServiceWorkerFileSystemAccessBinder =
      void (*)(const content::ServiceWorkerVersionInfo& version,
               mojo::PendingReceiver<blink::mojom::FileSystemAccessHost>);
  static void SetServiceWorkerFileSystemAccessBinder(
      ServiceWorkerFileSystemAccessBinder binder);
  // The same for a shared worker, served for its script's origin.
  using SharedWorkerFileSystemAccessBinder =
      void (*)(const content::SharedWorkerInfo& worker,
               mojo::PendingReceiver<blink::mojom::FileSystemAccessHost>);
  static void SetSharedWorkerFileSystemAccessBinder(
      SharedWorkerFileSystemAccessBinder binder);

  // Binds a frame's helper interface (`WebContentsHelperIpc`) to the
  // frame's contents; handed in at start-up. Without it no frame gets one.
  using WebContentsHelperBinder =
      void (*)(content::RenderFrameHost* frame,
               mojo::PendingAssociatedEndpoint endpoint);
  static void SetWebContentsHelperBinder(WebContentsHelperBinder binder);
  // Every frame's extension function calls (same form as the helper's).
  static void SetExtensionFrameHostBinder(WebContentsHelperBinder binder);
  // Every frame's plugin lookups (same form as the helper's).
  static void SetPluginInfoHostBinder(WebContentsHelperBinder binder);
  // Runs for each renderer process once its channel is up, before its
  // first document commits.
  using RendererReadyHook = void (*)(content::RenderProcessHost* host);
  static void SetRendererReadyHook(RendererReadyHook hook);
  // Asked for each main-frame response about to commit (see
  // `InterceptNavigationResponse`).
  using ResponseInterceptor =
      std::optional<std::string> (*)(content::NavigationHandle* navigation,
                                     const std::string& mime_type,
                                     const net::HttpResponseHeaders* headers,
                                     std::string* body);
  static void SetResponseInterceptor(ResponseInterceptor interceptor);
  // Asked for each child frame a document makes (see
  // `ChildFrameUrlOverride`).
  using ChildFrameUrlChooser = GURL (*)(content::RenderFrameHost* parent,
                                        const GURL& url);
  static void SetChildFrameUrlChooser(ChildFrameUrlChooser chooser);
  // Asked for each frame's menu request (see
  // `HandleGuestFrameContextMenu`).
  using GuestMenuHandler = bool (*)(content::RenderFrameHost* frame,
                                    const content::ContextMenuParams& params);
  static void SetGuestMenuHandler(GuestMenuHandler handler);
  // The binder of every frame's datalist suggestion driver.
  static void SetSuggestionDriverBinder(WebContentsHelperBinder binder);

  // Opens an escaped URL of another application's scheme; set once at
  // start-up. Without one such URLs are dropped.
  using ExternalUrlOpener = base::RepeatingCallback<void(const std::string&)>;
  void set_external_url_opener(ExternalUrlOpener opener) {
    external_url_opener_ = std::move(opener);
  }

  // An empty override restores the default user agent.
  void SetUserAgentOverride(const std::string& user_agent);

  // Records that `render_process_id` was last given a frame of
  // `web_contents` (may be null) of `kind`.
  void RecordFrameProcess(int render_process_id,
                          content::WebContents* web_contents,
                          FrameKind kind);
  // The recorded web contents of a process: `first` says whether the
  // process is recorded at all, `second` may be null even then.
  std::pair<bool, content::WebContents*> FindWebContentsOfProcess(
      int render_process_id) const;
  // True when the frame last recorded for the process has a parent.
  bool IsSubFrameProcess(int render_process_id) const;

  // Makes the browser main parts, which sit above the browser core: the
  // main delegate hands it over with the client. Without one the engine
  // gets none.
  using MainPartsFactory = std::unique_ptr<content::BrowserMainParts> (*)();
  void SetMainPartsFactory(MainPartsFactory factory) {
    main_parts_factory_ = factory;
  }

  // Makes the delegate of pages' HID requests, which sits in a module
  // folder; without one pages get no devices.
  using HidDelegateFactory = std::unique_ptr<content::HidDelegate> (*)();
  void SetHidDelegateFactory(HidDelegateFactory factory) {
    hid_delegate_factory_ = factory;
  }
  // The same for serial ports and USB devices.
  using SerialDelegateFactory = std::unique_ptr<content::SerialDelegate> (*)();
  using UsbDelegateFactory = std::unique_ptr<content::UsbDelegate> (*)();
  void SetSerialDelegateFactory(SerialDelegateFactory factory) {
    serial_delegate_factory_ = factory;
  }
  void SetUsbDelegateFactory(UsbDelegateFactory factory) {
    usb_delegate_factory_ = factory;
  }
  using BluetoothDelegateFactory =
      std::unique_ptr<content::BluetoothDelegate> (*)();
  void SetBluetoothDelegateFactory(BluetoothDelegateFactory factory) {
    bluetooth_delegate_factory_ = factory;
  }

  // Makes the runtime's part in the developer-tools protocol, which sits
  // above the browser core.
  using DevToolsManagerDelegateFactory =
      std::unique_ptr<content::DevToolsManagerDelegate> (*)();
  void SetDevToolsManagerDelegateFactory(
      DevToolsManagerDelegateFactory factory) {
    devtools_delegate_factory_ = factory;
  }

  // Starts the remote-debugging server on the port switch's port; it sits
  // above the browser core.
  using RemoteDebuggingStarter = void (*)();
  void SetRemoteDebuggingStarter(RemoteDebuggingStarter starter) {
    remote_debugging_starter_ = starter;
  }
  RemoteDebuggingStarter remote_debugging_starter() const {
    return remote_debugging_starter_;
  }

  // Makes the platform's notification presenter, which sits above the
  // browser core; null when the platform cannot show notifications.
  using NotificationHubFactory = std::unique_ptr<NotificationHub> (*)();
  void SetNotificationHubFactory(NotificationHubFactory factory) {
    notification_hub_factory_ = factory;
  }
  // The process's presenter, made on first use; null when it cannot be
  // made, and the next call tries again.
  NotificationHub* GetPlatformNotificationHelper();
  // Asks the permission helper of the frame's page whether it may show
  // notifications; `answer` gets (the contents' audio-muted state,
  // granted), at once (false, false) without contents or helper.
  void ForwardToPermissionHelper(
      content::RenderFrameHost* frame,
      base::OnceCallback<void(bool silenced, bool granted)> answer);

  // content::ContentBrowserClient:
  std::unique_ptr<content::BrowserMainParts> CreateBrowserMainParts(
      bool is_integration_test) override;
  // Made on the first request, kept until the client goes.
  content::HidDelegate* GetHidDelegate() override;
  content::SerialDelegate* GetSerialDelegate() override;
  content::UsbDelegate* GetUsbDelegate() override;
  content::BluetoothDelegate* GetBluetoothDelegate() override;
  content::PlatformNotificationService* GetPlatformNotificationService(
      content::BrowserContext* browser_context) override;
  BadgeWeakHelper* GetWeakHelper();
  void RenderProcessWillLaunch(content::RenderProcessHost* host) override;
  void RenderProcessConnected(content::RenderProcessHost* host) override;
  void RenderFrameProcessWillLaunch(
      content::RenderFrameHost* frame,
      content::RenderProcessHost* process) override;
  std::vector<std::unique_ptr<content::NavigationThrottle>>
  CreateThrottlesForNavigation(content::NavigationHandle* navigation) override;
  std::optional<std::string> InterceptNavigationResponse(
      content::NavigationHandle* navigation,
      const std::string& mime_type,
      const net::HttpResponseHeaders* headers,
      std::string* body) override;
  GURL ChildFrameUrlOverride(content::RenderFrameHost* parent,
                             const GURL& url) override;
  bool HandleGuestFrameContextMenu(
      content::RenderFrameHost* frame,
      const content::ContextMenuParams& params) override;
  bool CanCreateWindow(content::RenderFrameHost* opener,
                       const GURL& opener_url,
                       const GURL& target_url,
                       const content::Referrer& referrer,
                       const std::string& frame_name,
                       int32_t disposition,
                       const std::string& features,
                       bool user_gesture,
                       bool opener_suppressed,
                       bool* no_javascript_access) override;
  // Only when the new window's renderer would run as the opener's does:
  // the same sandbox choice and switches.
  bool PlacesWindowWithOpener(content::RenderFrameHost* opener,
                              content::WebContents* new_contents) override;
  // Hands the question to the delegate; without one the callback is dropped
  // and the load denied.
  void AllowCertificateError(
      content::WebContents* web_contents,
      int cert_error,
      const net::SSLInfo& ssl_info,
      const GURL& request_url,
      bool is_primary_main_frame_request,
      bool strict_enforcement,
      content::CertificateErrorCallback callback) override;
  // No identities: goes on without a certificate, asking nobody. Else the
  // delegate decides; without one the load fails.
  std::unique_ptr<content::LoginDelegate> CreateLoginDelegate(
      const net::AuthChallengeInfo& auth_info,
      content::WebContents* web_contents,
      content::BrowserContext* browser_context,
      int process_id,
      bool is_request_for_primary_main_frame,
      bool is_request_for_navigation,
      const GURL& url,
      scoped_refptr<net::HttpResponseHeaders> response_headers,
      bool first_auth_attempt,
      content::LoginDelegate::LoginAuthRequiredCallback auth_required_callback)
      override;
  base::OnceClosure SelectClientCertificate(
      content::BrowserContext* browser_context,
      int process_id,
      content::WebContents* web_contents,
      net::SSLCertRequestInfo* cert_request_info,
      net::ClientCertIdentityList client_certs,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override;
  bool HandleExternalProtocol(const GURL& url,
                              WebContentsGetter web_contents_getter,
                              int frame_tree_node_id,
                              bool has_user_gesture,
                              content::RenderFrameHost* initiator) override;
  void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                      int child_process_id) override;
  void RegisterAssociatedInterfaceBindersForRenderFrameHost(
      content::RenderFrameHost& frame,
      blink::AssociatedInterfaceRegistry& registry) override;
  void RegisterAssociatedInterfaceBindersForServiceWorker(
      const content::ServiceWorkerVersionInfo& version,
      blink::AssociatedInterfaceRegistry& registry) override;
  void RegisterBrowserInterfaceBindersForFrame(
      content::RenderFrameHost* frame,
      mojo::BinderMapWithContext<content::RenderFrameHost*>* map) override;
  void RegisterBrowserInterfaceBindersForServiceWorker(
      content::BrowserContext* browser_context,
      const content::ServiceWorkerVersionInfo& version,
      mojo::BinderMapWithContext<const content::ServiceWorkerVersionInfo&>* map)
      override;
  void RegisterBrowserInterfaceBindersForSharedWorker(
      content::BrowserContext* browser_context,
      const content::SharedWorkerInfo& worker,
      mojo::BinderMapWithContext<const content::SharedWorkerInfo&>* map)
      override;
  void OverrideWebkitPrefs(content::WebContents* web_contents,
                           content::SiteInstance* main_frame_site,
                           content::WebPreferences* prefs) override;
  std::string GetApplicationLocale() override;
  std::string GetUserAgent() override;
  std::string GetProduct() override;
  std::string GetRevision() override;
  std::unique_ptr<content::DevToolsManagerDelegate>
  CreateDevToolsManagerDelegate() override;
  base::FilePath GetLoggingFileName(
      const base::CommandLine& command_line) override;
  base::FilePath GetDefaultDownloadDirectory() override;
  std::vector<base::FilePath> GetNetworkContextsParentDirectory() override;
  void GetMediaDeviceIDSalt(content::RenderFrameHost* frame,
                            MediaDeviceIDSaltCallback callback) override;
  void OnNetworkServiceCreated(
      network::mojom::NetworkService* network_service) override;
  void ConfigureNetworkContextParams(
      content::BrowserContext* browser_context,
      bool in_memory,
      network::mojom::NetworkContextParams* params) override;

  // Extension pages keep to processes of their own.
  bool DoesSiteRequireDedicatedProcess(content::BrowserContext* context,
                                       const GURL& url) override;
  mojo::PendingRemote<network::mojom::URLLoaderFactory>
  CreateNonNetworkNavigationURLLoaderFactory(const std::string& scheme,
                                             int frame_tree_node_id) override;
  void RegisterNonNetworkSubresourceURLLoaderFactories(
      int render_process_id,
      int render_frame_id,
      NonNetworkURLLoaderFactoryMap* factories) override;
  void OverrideURLLoaderFactoryParams(
      content::BrowserContext* browser_context,
      const url::Origin& origin,
      bool is_for_isolated_world,
      network::mojom::URLLoaderFactoryParams* factory_params) override;
  void RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
      content::BrowserContext* browser_context,
      NonNetworkURLLoaderFactoryMap* factories) override;
  bool WillCreateURLLoaderFactory(
      content::BrowserContext* browser_context,
      content::RenderFrameHost* frame,
      int render_process_id,
      URLLoaderFactoryType type,
      std::optional<int64_t> navigation_id,
      mojo::PendingReceiver<network::mojom::URLLoaderFactory>* factory_receiver,
      mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>*
          header_client,
      bool* bypass_redirect_checks) override;

  // Puts the runtime's proxying factory between a factory's clients and the
  // factory: (browser context, intercepting handlers, render process id,
  // frame routing id, request-id counter, navigation id, clients'
  // receiver, real factory, header-client receiver (may be invalid),
  // factory type). The protocol module hands it in at start-up; without it
  // no factory is proxied.
  using UrlLoaderFactoryProxyMaker = void (*)(
      content::BrowserContext* browser_context,
      const ProtocolHandlerMap* intercept_handlers,
      int32_t render_process_id,
      int32_t frame_routing_id,
      uint64_t* request_id_counter,
      std::optional<int64_t> navigation_id,
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      mojo::PendingRemote<network::mojom::URLLoaderFactory> target,
      mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
          header_client,
      int32_t factory_type);
  static void SetUrlLoaderFactoryProxyMaker(UrlLoaderFactoryProxyMaker maker);

  // Makes the extension scheme's factory for (browser context, render
  // process id, frame routing id); a navigation's has process id -1 and
  // the frame tree node id in place of the routing id, a worker's -1 for
  // both. The extension support hands it in at start-up; without it the
  // scheme gets no factory.
  using ExtensionUrlLoaderFactoryMaker =
      mojo::PendingRemote<network::mojom::URLLoaderFactory> (*)(
          content::BrowserContext* browser_context,
          int render_process_id,
          int frame_id);
  static void SetExtensionUrlLoaderFactoryMaker(
      ExtensionUrlLoaderFactoryMaker maker);

  // Runs pages' WebSocket handshakes past a session's web-request stages;
  // the network module hands it in at start-up. Without it every handshake
  // goes straight to the network.
  struct WebSocketInterceptor {
    // Whether the context's web-request object has listeners.
    bool (*has_listeners)(content::BrowserContext* browser_context);
    // Starts the proxy: (context, factory, URL, site for cookies, user
    // agent, page's client, extra-headers flag, process id, routing id,
    // initiator origin, request-id counter).
    void (*start_proxying)(
        content::BrowserContext* browser_context,
        WebSocketFactory factory,
        const GURL& url,
        const GURL& site_for_cookies,
        const std::optional<std::string>& user_agent,
        mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client,
        bool has_extra_headers,
        int32_t process_id,
        int32_t frame_routing_id,
        const url::Origin& initiator_origin,
        uint64_t* request_id_counter);
  };
  // `interceptor` is not owned and lives for the process.
  static void SetWebSocketInterceptor(const WebSocketInterceptor* interceptor);
  bool WillInterceptWebSocket(content::RenderFrameHost* frame) override;
  void CreateWebSocket(
      content::RenderFrameHost* frame,
      WebSocketFactory factory,
      const GURL& url,
      const GURL& site_for_cookies,
      const std::optional<std::string>& user_agent,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
          handshake_client) override;

  // content::RenderProcessHostObserver:
  void RenderProcessReady(content::RenderProcessHost* host) override;
  void RenderProcessExited(
      content::RenderProcessHost* host,
      const content::ChildProcessTerminationInfo& info) override;
  void RenderProcessHostDestroyed(content::RenderProcessHost* host) override;

 private:
  // The runtime's context behind `browser_context`; null for null or a
  // context the runtime did not make.
  static AppBrowserContext* FromBrowserContext(
      content::BrowserContext* browser_context);

  // Checks that the child runs the browser's own executable.
  void CheckChildProgram(const base::CommandLine& command_line);
  void AppendRendererSwitches(base::CommandLine* command_line,
                              int child_process_id);

  // Render process id to the web contents it was last assigned; sorted by
  // id, unique ids. The web contents are not owned; a process's entry goes
  // with its host.
  std::vector<std::pair<int, content::WebContents*>> process_contents_;
  // Render processes whose last assigned frame has a parent; sorted.
  std::vector<int> sub_frame_processes_;
  AppBrowserClientDelegate* delegate_ = nullptr;
  PagePreferencesHooks* page_preferences_hooks_ = nullptr;
  std::string user_agent_override_;
  MainPartsFactory main_parts_factory_ = nullptr;
  NotificationHubFactory notification_hub_factory_ = nullptr;
  DevToolsManagerDelegateFactory devtools_delegate_factory_ = nullptr;
  RemoteDebuggingStarter remote_debugging_starter_ = nullptr;
  std::unique_ptr<NotificationHub> notification_hub_;
  HidDelegateFactory hid_delegate_factory_ = nullptr;
  std::unique_ptr<content::HidDelegate> hid_delegate_;
  SerialDelegateFactory serial_delegate_factory_ = nullptr;
  std::unique_ptr<content::SerialDelegate> serial_delegate_;
  UsbDelegateFactory usb_delegate_factory_ = nullptr;
  std::unique_ptr<content::UsbDelegate> usb_delegate_;
  BluetoothDelegateFactory bluetooth_delegate_factory_ = nullptr;
  std::unique_ptr<content::BluetoothDelegate> bluetooth_delegate_;
  std::unique_ptr<content::PlatformNotificationService> notification_service_;
  std::unique_ptr<BadgeWeakHelper> weak_helper_;
  ExternalUrlOpener external_url_opener_;
  FrameIpcBinder frame_ipc_binder_;
  WorkerIpcBinder worker_ipc_binder_;
  // Web request ids of every proxying factory; the first id is 1.
  uint64_t request_id_counter_ = 0;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_H_
