#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/content/public/browser/certificate_request_result_type.h"
#include "platform/content/public/browser/client_certificate_delegate.h"
#include "platform/content/public/browser/login_delegate.h"
#include "platform/content/public/common/referrer.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/ssl/client_cert_identity.h"
#include "platform/network/net/ssl/ssl_info.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace base {
class CommandLine;
}

namespace network::mojom {
class NetworkService;
struct NetworkContextParams;
}  // namespace network::mojom

namespace blink {
class AssociatedInterfaceRegistry;
}  // namespace blink

namespace mojo {
template <typename Context>
class BinderMapWithContext;
}  // namespace mojo

namespace content {

class BrowserContext;
class DevToolsManagerDelegate;
class BluetoothDelegate;
class HidDelegate;
class SerialDelegate;
class UsbDelegate;
class PlatformNotificationService;
class BrowserMainParts;
class NavigationHandle;
class NavigationThrottle;
class RenderFrameHost;
struct ContextMenuParams;
class RenderProcessHost;
class SiteInstance;
struct ServiceWorkerVersionInfo;
struct SharedWorkerInfo;
class WebContents;
struct WebPreferences;

// The embedder's answers to the browser process's questions. Every hook has
// a do-nothing default. Called on the UI thread unless a hook says more.
class ContentBrowserClient {
 public:
  ContentBrowserClient();
  virtual ~ContentBrowserClient();

  // The embedder's main parts; null runs the browser process without any.
  virtual std::unique_ptr<BrowserMainParts> CreateBrowserMainParts(
      bool is_integration_test);

  // A renderer process is about to start for `host`.
  virtual void RenderProcessWillLaunch(RenderProcessHost* host);
  // Said just before that, with the frame whose document the process is
  // started for.
  virtual void RenderFrameProcessWillLaunch(RenderFrameHost* /*frame*/,
                                            RenderProcessHost* /*process*/) {}
  // The process's channel is up: what is sent now reaches the renderer
  // before its first document commits.
  virtual void RenderProcessConnected(RenderProcessHost* /*host*/) {}

  // Adds the embedder's switches to the command line of the child with id
  // `child_process_id` (a render process id for renderers).
  virtual void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                              int child_process_id);

  // Fills the binders of the associated interfaces `frame` serves, when
  // its renderer first asks for one.
  virtual void RegisterAssociatedInterfaceBindersForRenderFrameHost(
      RenderFrameHost& /*frame*/,
      blink::AssociatedInterfaceRegistry& /*registry*/) {}
  // Fills the binders of the interfaces `frame`'s renderer asks for with
  // pipes of their own, when it first asks for one.
  virtual void RegisterBrowserInterfaceBindersForFrame(
      RenderFrameHost* /*frame*/,
      mojo::BinderMapWithContext<RenderFrameHost*>* /*map*/) {}
  // The same two for a service worker's context, when it first asks.
  virtual void RegisterAssociatedInterfaceBindersForServiceWorker(
      const ServiceWorkerVersionInfo& /*version*/,
      blink::AssociatedInterfaceRegistry& /*registry*/) {}
  virtual void RegisterBrowserInterfaceBindersForServiceWorker(
      BrowserContext* /*browser_context*/,
      const ServiceWorkerVersionInfo& /*version*/,
      mojo::BinderMapWithContext<const ServiceWorkerVersionInfo&>* /*map*/) {}
  // The interfaces a shared worker asks for, when it first asks.
  virtual void RegisterBrowserInterfaceBindersForSharedWorker(
      BrowserContext* /*browser_context*/,
      const SharedWorkerInfo& /*worker*/,
      mojo::BinderMapWithContext<const SharedWorkerInfo&>* /*map*/) {}

  // Adjusts the preferences of the page in `web_contents`, whose main frame
  // is in `main_frame_site` (may be null).
  virtual void OverrideWebkitPrefs(WebContents* web_contents,
                                   SiteInstance* main_frame_site,
                                   WebPreferences* prefs);

  // The locale of the user interface; also called on the IO thread.
  virtual std::string GetApplicationLocale();
  virtual std::string GetUserAgent();
  // The developer-tools protocol's product ("name/version") and revision
  // texts.
  virtual std::string GetProduct();
  virtual std::string GetRevision();
  // The embedder's part in the developer-tools protocol; null for none.
  virtual std::unique_ptr<DevToolsManagerDelegate>
  CreateDevToolsManagerDelegate();

  // The log file of child processes that log to a file.
  virtual base::FilePath GetLoggingFileName(
      const base::CommandLine& command_line);

  // Where downloads go when nothing else decides; empty for the engine's
  // own choice.
  virtual base::FilePath GetDefaultDownloadDirectory();

  // The directories under which network contexts keep their files.
  virtual std::vector<base::FilePath> GetNetworkContextsParentDirectory();

  // Answers (has salt, salt) for the media device ids `frame` sees.
  using MediaDeviceIDSaltCallback =
      base::OnceCallback<void(bool, const std::string&)>;
  virtual void GetMediaDeviceIDSalt(RenderFrameHost* frame,
                                    MediaDeviceIDSaltCallback callback);

  // Fills the parameters of the network context of `context`'s storage
  // partition before it is made; the default leaves them as they are.
  virtual void ConfigureNetworkContextParams(
      BrowserContext* context,
      bool in_memory,
      network::mojom::NetworkContextParams* params);

  // Runs each time the network service has been made, also after it
  // crashed, before anyone else uses it.
  virtual void OnNetworkServiceCreated(
      network::mojom::NetworkService* network_service);

  // The embedder's checks of `navigation`, asked in this order; none by
  // default.
  virtual std::vector<std::unique_ptr<NavigationThrottle>>
  CreateThrottlesForNavigation(NavigationHandle* navigation);

  // A menu request from `frame`: the embedder may answer it for a guest
  // frame of its own (true: handled) before the contents' delegate hears
  // of it. Not handled by default.
  virtual bool HandleGuestFrameContextMenu(RenderFrameHost* frame,
                                           const ContextMenuParams& params);

  // A child frame `parent` makes for one of its elements, to load `url`:
  // the embedder may load a page of its own there instead, started by the
  // browser (a plugin's page for the document `parent` shows). Empty by
  // default: the frame loads `url`.
  virtual GURL ChildFrameUrlOverride(RenderFrameHost* parent, const GURL& url);

  // A response of `mime_type` about to commit in any frame: the embedder may
  // take it (its `headers`, none for local files, and its `body`) to show
  // it some other way, answering the document the frame commits instead.
  // Nothing by default: the frame shows the response.
  virtual std::optional<std::string> InterceptNavigationResponse(
      NavigationHandle* navigation,
      const std::string& mime_type,
      const net::HttpResponseHeaders* headers,
      std::string* body);

  // Whether the page in `opener` may open a window; clearing
  // `no_javascript_access` lets the new page reach its opener. Refused by
  // default.
  virtual bool CanCreateWindow(RenderFrameHost* opener,
                               const GURL& opener_url,
                               const GURL& target_url,
                               const Referrer& referrer,
                               const std::string& frame_name,
                               int32_t disposition,
                               const std::string& features,
                               bool user_gesture,
                               bool opener_suppressed,
                               bool* no_javascript_access);

  // Whether `new_contents`, a window the page in `opener` opened and may
  // reach, can live in the opener's renderer process: its preferences ask
  // for no other kind of renderer. Yes by default.
  virtual bool PlacesWindowWithOpener(RenderFrameHost* /*opener*/,
                                      WebContents* /*new_contents*/) {
    return true;
  }

  // A page's load met a server certificate that did not verify. Running
  // `callback` with CONTINUE lets the load go on; destroying it unrun
  // denies, as the default does. `web_contents` may be null.
  virtual void AllowCertificateError(WebContents* web_contents,
                                     int cert_error,
                                     const net::SSLInfo& ssl_info,
                                     const GURL& request_url,
                                     bool is_primary_main_frame_request,
                                     bool strict_enforcement,
                                     CertificateErrorCallback callback);
  // A server a page loads from asks for a client certificate; `client_certs`
  // are the store's identities its authorities accept. The answer goes to
  // `delegate`, now or later. The default answers without a certificate.
  // Returns a closure that cancels a pending selection, or a null one.
  virtual base::OnceClosure SelectClientCertificate(
      BrowserContext* browser_context,
      int process_id,
      WebContents* web_contents,
      net::SSLCertRequestInfo* cert_request_info,
      net::ClientCertIdentityList client_certs,
      std::unique_ptr<ClientCertificateDelegate> delegate);

  // A page's load met an authentication challenge (a server's 401 or a
  // proxy's 407). The delegate answers through `auth_required_callback`;
  // none returned, or one destroyed unanswered, leaves the challenge's
  // response as the load's. The default returns none.
  virtual std::unique_ptr<LoginDelegate> CreateLoginDelegate(
      const net::AuthChallengeInfo& auth_info,
      WebContents* web_contents,
      BrowserContext* browser_context,
      int process_id,
      bool is_request_for_primary_main_frame,
      bool is_request_for_navigation,
      const GURL& url,
      scoped_refptr<net::HttpResponseHeaders> response_headers,
      bool first_auth_attempt,
      LoginDelegate::LoginAuthRequiredCallback auth_required_callback);

  using WebContentsGetter = base::RepeatingCallback<WebContents*()>;
  // A navigation to `url`, whose scheme no loader serves, asks another
  // application to open it; true when the embedder took it. Any thread.
  virtual bool HandleExternalProtocol(const GURL& url,
                                      WebContentsGetter web_contents_getter,
                                      int frame_tree_node_id,
                                      bool has_user_gesture,
                                      RenderFrameHost* initiator);

  // What a loader factory is for, as the engine numbers it.
  enum class URLLoaderFactoryType {
    kNavigation = 0,
    kDownload = 1,
    kDocumentSubResource = 2,
    kWorkerSubResource = 3,
    kServiceWorkerSubResource = 4,
    kServiceWorkerScript = 5,
  };
  using NonNetworkURLLoaderFactoryMap =
      std::map<std::string,
               mojo::PendingRemote<network::mojom::URLLoaderFactory>>;

  // Whether documents of `url` get renderer processes of their own, apart
  // from every other site; false by default.
  virtual bool DoesSiteRequireDedicatedProcess(BrowserContext* context,
                                               const GURL& url);
  // The factory for a navigation to a scheme the network does not serve;
  // empty by default.
  virtual mojo::PendingRemote<network::mojom::URLLoaderFactory>
  CreateNonNetworkNavigationURLLoaderFactory(const std::string& scheme,
                                             int frame_tree_node_id);
  // Adds the factories of non-network schemes for a frame's subresources,
  // or for a worker's main script.
  virtual void RegisterNonNetworkSubresourceURLLoaderFactories(
      int render_process_id,
      int render_frame_id,
      NonNetworkURLLoaderFactoryMap* factories);
  // May change the parameters of a factory the engine makes for `origin`'s
  // loads before the network context gets them.
  virtual void OverrideURLLoaderFactoryParams(
      BrowserContext* browser_context,
      const url::Origin& origin,
      bool is_for_isolated_world,
      network::mojom::URLLoaderFactoryParams* factory_params);
  virtual void RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
      BrowserContext* browser_context,
      NonNetworkURLLoaderFactoryMap* factories);
  // May put a factory between the clients of a new factory and the
  // factory itself: it takes `*factory_receiver` (the clients' end) and
  // leaves a new receiver there for the real factory. `frame` may be
  // null. A non-null `header_client` is the slot of the real factory's
  // header client, which the embedder may fill. True when it did.
  virtual bool WillCreateURLLoaderFactory(
      BrowserContext* browser_context,
      RenderFrameHost* frame,
      int render_process_id,
      URLLoaderFactoryType type,
      std::optional<int64_t> navigation_id,
      mojo::PendingReceiver<network::mojom::URLLoaderFactory>* factory_receiver,
      mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>*
          header_client,
      bool* bypass_redirect_checks);

  // Opens a WebSocket handshake on the network: (URL, additional request
  // headers, handshake client, authentication handler, header client; the
  // last two may be invalid).
  using WebSocketFactory = base::OnceCallback<void(
      const GURL& url,
      std::vector<network::mojom::HttpHeader> additional_headers,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>,
      mojo::PendingRemote<network::mojom::WebSocketAuthenticationHandler>,
      mojo::PendingRemote<network::mojom::TrustedHeaderClient>)>;
  // Whether a WebSocket that `frame` (may be null) opens goes through
  // `CreateWebSocket`; false by default.
  virtual bool WillInterceptWebSocket(RenderFrameHost* frame);
  // Opens the handshake the embedder's way; the default runs `factory`
  // with no additional headers.
  virtual void CreateWebSocket(
      RenderFrameHost* frame,
      WebSocketFactory factory,
      const GURL& url,
      const GURL& site_for_cookies,
      const std::optional<std::string>& user_agent,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
          handshake_client);

  // What shows pages' notifications; null when nothing does.
  virtual PlatformNotificationService* GetPlatformNotificationService(
      BrowserContext* browser_context);

  // What answers pages' HID requests; null refuses them all.
  virtual HidDelegate* GetHidDelegate();
  // What answers pages' serial-port requests; null refuses them all.
  virtual SerialDelegate* GetSerialDelegate();
  // What answers pages' USB requests; null refuses them all.
  virtual UsbDelegate* GetUsbDelegate();
  // What answers pages' Bluetooth pairing prompts; null cancels them.
  virtual BluetoothDelegate* GetBluetoothDelegate();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CONTENT_BROWSER_CLIENT_H_
