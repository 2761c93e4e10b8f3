/*
 * Gives the embedder hooks their neutral defaults, so that a subclass overrides just the questions
 * it has an answer for. Most bodies do nothing or return a null, false or empty value, leaving the
 * caller's arguments as they were. Three hooks are handed something that must be answered or
 * started, and they do it before returning: the media device salt, the client certificate and the
 * WebSocket handshake. The class holds no data, so no default depends on an earlier call.
 */
#include "platform/content/public/browser/content_browser_client.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/content/public/browser/browser_main_parts.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"
#include "platform/content/public/browser/navigation_throttle.h"

namespace content {

ContentBrowserClient::ContentBrowserClient() = default;
ContentBrowserClient::~ContentBrowserClient() = default;

// Returning a `unique_ptr` needs the pointee's full type for its deleter, even when the value is
// null. The header just forward-declares `BrowserMainParts`, `DevToolsManagerDelegate` and
// `NavigationThrottle`, so the includes above must stay as long as these defaults live here.
std::unique_ptr<BrowserMainParts> ContentBrowserClient::CreateBrowserMainParts(
    bool /*is_integration_test*/) {
  return nullptr;
}

void ContentBrowserClient::RenderProcessWillLaunch(
    RenderProcessHost* /*host*/) {}

void ContentBrowserClient::AppendExtraCommandLineSwitches(
    base::CommandLine* /*command_line*/,
    int /*child_process_id*/) {}

void ContentBrowserClient::OverrideWebkitPrefs(
    WebContents* /*web_contents*/,
    SiteInstance* /*main_frame_site*/,
    WebPreferences* /*prefs*/) {}

// Builds its result from a literal and touches no member, which is what lets the IO thread call it
// without a lock. An override that reads changeable state has to guard that state itself.
std::string ContentBrowserClient::GetApplicationLocale() {
  return "en-US";
}

std::string ContentBrowserClient::GetUserAgent() {
  return std::string();
}

std::string ContentBrowserClient::GetProduct() {
  return std::string();
}

std::string ContentBrowserClient::GetRevision() {
  return std::string();
}

std::unique_ptr<DevToolsManagerDelegate>
ContentBrowserClient::CreateDevToolsManagerDelegate() {
  return nullptr;
}

base::FilePath ContentBrowserClient::GetLoggingFileName(
    const base::CommandLine& /*command_line*/) {
  return base::FilePath();
}

base::FilePath ContentBrowserClient::GetDefaultDownloadDirectory() {
  return base::FilePath();
}

std::vector<base::FilePath>
ContentBrowserClient::GetNetworkContextsParentDirectory() {
  return {};
}

void ContentBrowserClient::GetMediaDeviceIDSalt(
    RenderFrameHost* /*frame*/,
    MediaDeviceIDSaltCallback callback) {
  // Runs inside the call, so the asker must be ready for its answer before `GetMediaDeviceIDSalt`
  // returns. A once-callback is consumed by running it, hence the move. The false says there is no
  // salt, and the string beside it is a mere filler.
  std::move(callback).Run(false, std::string());
}

void ContentBrowserClient::OnNetworkServiceCreated(
    network::mojom::NetworkService* /*network_service*/) {}

void ContentBrowserClient::ConfigureNetworkContextParams(
    BrowserContext* /*context*/,
    bool /*in_memory*/,
    network::mojom::NetworkContextParams* /*params*/) {}

std::vector<std::unique_ptr<NavigationThrottle>>
ContentBrowserClient::CreateThrottlesForNavigation(
    NavigationHandle* /*navigation*/) {
  return {};
}

bool ContentBrowserClient::HandleGuestFrameContextMenu(
    RenderFrameHost* /*frame*/,
    const ContextMenuParams& /*params*/) {
  return false;
}

GURL ContentBrowserClient::ChildFrameUrlOverride(RenderFrameHost* /*parent*/,
                                                 const GURL& /*url*/) {
  return GURL();
}

std::optional<std::string> ContentBrowserClient::InterceptNavigationResponse(
    NavigationHandle* /*navigation*/,
    const std::string& /*mime_type*/,
    const net::HttpResponseHeaders* /*headers*/,
    std::string* /*body*/) {
  // `nullopt` means "not taken" and differs from a string of length zero, which would be an
  // answer: the frame would then commit an empty document. `body` is left unchanged because the
  // frame still has to show it.
  return std::nullopt;
}

// The callback is taken by value and dropped unrun, and that is what gives the denial. An override
// that decides later must move it somewhere that outlives the call, or the load is refused at
// once.
void ContentBrowserClient::AllowCertificateError(
    WebContents* /*web_contents*/,
    int /*cert_error*/,
    const net::SSLInfo& /*ssl_info*/,
    const GURL& /*request_url*/,
    bool /*is_primary_main_frame_request*/,
    bool /*strict_enforcement*/,
    CertificateErrorCallback /*callback*/) {}

std::unique_ptr<LoginDelegate> ContentBrowserClient::CreateLoginDelegate(
    const net::AuthChallengeInfo& /*auth_info*/,
    WebContents* /*web_contents*/,
    BrowserContext* /*browser_context*/,
    int /*process_id*/,
    bool /*is_request_for_primary_main_frame*/,
    bool /*is_request_for_navigation*/,
    const GURL& /*url*/,
    scoped_refptr<net::HttpResponseHeaders> /*response_headers*/,
    bool /*first_auth_attempt*/,
    LoginDelegate::LoginAuthRequiredCallback /*auth_required_callback*/) {
  // `auth_required_callback` is dropped along with the other arguments, so the null result is the
  // whole answer and nothing arrives later.
  return nullptr;
}

base::OnceClosure ContentBrowserClient::SelectClientCertificate(
    BrowserContext* /*browser_context*/,
    int /*process_id*/,
    WebContents* /*web_contents*/,
    net::SSLCertRequestInfo* /*cert_request_info*/,
    net::ClientCertIdentityList /*client_certs*/,
    std::unique_ptr<ClientCertificateDelegate> delegate) {
  // Must come before the return: `delegate` is owned by this call and is destroyed with it, and
  // going unanswered would fail the load. The two nulls go together, as a certificate is of no use
  // without its key.
  delegate->ContinueWithCertificate(nullptr, nullptr);
  // Null because the selection is already finished and there is nothing left to cancel.
  return base::OnceClosure();
}

bool ContentBrowserClient::CanCreateWindow(RenderFrameHost* /*opener*/,
                                           const GURL& /*opener_url*/,
                                           const GURL& /*target_url*/,
                                           const Referrer& /*referrer*/,
                                           const std::string& /*frame_name*/,
                                           int32_t /*disposition*/,
                                           const std::string& /*features*/,
                                           bool /*user_gesture*/,
                                           bool /*opener_suppressed*/,
                                           bool* /*no_javascript_access*/) {
  // `no_javascript_access` is not written, so a caller should read it only after a true result.
  return false;
}

bool ContentBrowserClient::HandleExternalProtocol(
    const GURL& /*url*/,
    WebContentsGetter /*web_contents_getter*/,
    int /*frame_tree_node_id*/,
    bool /*has_user_gesture*/,
    RenderFrameHost* /*initiator*/) {
  return false;
}

bool ContentBrowserClient::DoesSiteRequireDedicatedProcess(
    BrowserContext* /*context*/,
    const GURL& /*url*/) {
  return false;
}

mojo::PendingRemote<network::mojom::URLLoaderFactory>
ContentBrowserClient::CreateNonNetworkNavigationURLLoaderFactory(
    const std::string& /*scheme*/,
    int /*frame_tree_node_id*/) {
  return {};
}

void ContentBrowserClient::RegisterNonNetworkSubresourceURLLoaderFactories(
    int /*render_process_id*/,
    int /*render_frame_id*/,
    NonNetworkURLLoaderFactoryMap* /*factories*/) {}

void ContentBrowserClient::OverrideURLLoaderFactoryParams(
    BrowserContext* /*browser_context*/,
    const url::Origin& /*origin*/,
    bool /*is_for_isolated_world*/,
    network::mojom::URLLoaderFactoryParams* /*factory_params*/) {}

void ContentBrowserClient::
    RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
        BrowserContext* /*browser_context*/,
        NonNetworkURLLoaderFactoryMap* /*factories*/) {}

bool ContentBrowserClient::WillCreateURLLoaderFactory(
    BrowserContext* /*browser_context*/,
    RenderFrameHost* /*frame*/,
    int /*render_process_id*/,
    URLLoaderFactoryType /*type*/,
    std::optional<int64_t> /*navigation_id*/,
    mojo::PendingReceiver<
        network::mojom::URLLoaderFactory>* /*factory_receiver*/,
    mojo::PendingRemote<
        network::mojom::TrustedURLLoaderHeaderClient>* /*header_client*/,
    bool* /*bypass_redirect_checks*/) {
  // The clients' end stays in `*factory_receiver`, so the real factory is bound to it directly. An
  // override that takes the receiver has to leave a new one in its place.
  return false;
}

bool ContentBrowserClient::WillInterceptWebSocket(RenderFrameHost* /*frame*/) {
  return false;
}

void ContentBrowserClient::CreateWebSocket(
    RenderFrameHost* /*frame*/,
    WebSocketFactory factory,
    const GURL& url,
    const GURL& /*site_for_cookies*/,
    const std::optional<std::string>& /*user_agent*/,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client) {
  // The braces stand for an empty header list and two invalid remotes: no authentication handler
  // and no header client. `site_for_cookies` and `user_agent` are not passed on, since the
  // factory's signature has no place for them. Both `factory` and `handshake_client` are used up
  // here, so neither can be touched afterwards.
  std::move(factory).Run(url, {}, std::move(handshake_client), {}, {});
}

PlatformNotificationService*
ContentBrowserClient::GetPlatformNotificationService(
    BrowserContext* /*browser_context*/) {
  return nullptr;
}

HidDelegate* ContentBrowserClient::GetHidDelegate() {
  return nullptr;
}

SerialDelegate* ContentBrowserClient::GetSerialDelegate() {
  return nullptr;
}

UsbDelegate* ContentBrowserClient::GetUsbDelegate() {
  return nullptr;
}

BluetoothDelegate* ContentBrowserClient::GetBluetoothDelegate() {
  return nullptr;
}

}  // namespace content
