/*
 * Answers the engine's questions for the whole browser process: which page a renderer belongs to,
 * what switches a child process gets, which interfaces, factories and network settings are handed
 * out. Much of the deciding is passed on, to a delegate, to page preference hooks, or to function
 * pointers in file-level globals that static setters fill; most unset ones give a plain default
 * answer. Frame launches fill a table from process id to page, command-line building reads it, and
 * the host's destruction empties it. Binders are looked at when a frame or worker registers, so
 * they must be set before that.
 */
#include "src/browser/app_browser_client.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/feature_list.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/escape.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/content/public/browser/browser_main_parts.h"
#include "platform/content/public/browser/browser_thread.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/browser/shared_worker_info.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/crashpad/crash_key.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/navigation_throttles.h"
#include "platform/mojo/bindings/binder_map_with_context.h"
#include "platform/network/net/base/features.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/cpp/secure_origin_allowlist.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/spellcheck/browser/spellcheck_service.h"
#include "platform/ui/native_theme/native_theme.h"
#include "platform/win/app_user_model_id.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/app_login_handler.h"
#include "src/browser/app_notification_service.h"
#include "src/browser/app_spellcheck_service.h"
#include "src/browser/badge_service.h"
#include "src/browser/browser_names.h"
#include "src/browser/font_family_defaults.h"
#include "src/browser/navigation_event_throttle.h"
#include "src/browser/notification_hub.h"
#include "src/browser/page_preferences_hooks.h"
#include "src/browser/permission_helper.h"
#include "src/browser/preload_script_list.h"
#include "src/browser/system_network_manager.h"
#include "src/browser/user_agent.h"
#include "src/common/build_flags.h"
#include "src/common/mojom/interface_names.h"
#include "src/common/process_logging.h"
#include "src/common/product_info.h"
#include "src/common/url_constants.h"

namespace vireo {

namespace {

// Set by the constructor and reset by the destructor, so Get() gives null outside that span. One
// instance at a time is the rule: a second would take the slot, and its destruction would leave
// null while the first still lived.
AppBrowserClient* g_browser_client = nullptr;

// The UI thread's runner; the current one before the browser threads are
// registered (tests that run on one thread).
scoped_refptr<base::SingleThreadTaskRunner> UiTaskRunner() {
  scoped_refptr<base::SingleThreadTaskRunner> runner =
      content::GetUIThreadTaskRunner();
  return runner ? runner : base::SingleThreadTaskRunner::GetCurrentDefault();
}

// Read and written only on the IO thread once it exists.
std::string& IoThreadLocale() {
  // NoDestructor keeps the string alive until the process ends, so a thread that still runs during
  // exit cannot read a destroyed string.
  static base::NoDestructor<std::string> locale;
  return *locale;
}

// Read and written on the UI thread (and any thread but the IO thread).
std::string& MainLocale() {
  static base::NoDestructor<std::string> locale;
  return *locale;
}

void SetIoThreadLocale(const std::string& locale) {
  // Compares addresses, not text: the assignment is skipped when the caller passes the stored
  // string itself, while an equal string held elsewhere is still copied in.
  if (&IoThreadLocale() != &locale) {
    IoThreadLocale() = locale;
  }
}

// Sets a crash annotation for the life of the scope.
class ScopedCrashAnnotation {
 public:
  ScopedCrashAnnotation(const char* name, std::string_view value) : key_(name) {
    key_.Set(value);
  }
  // Clearing on the way out keeps a later, unrelated crash from carrying a value that no longer
  // applies.
  ~ScopedCrashAnnotation() { key_.Clear(); }

 private:
  crash_reporter::CrashKeyString<256> key_;
};

}  // namespace

AppBrowserClient::AppBrowserClient() {
  g_browser_client = this;
}

AppBrowserClient::~AppBrowserClient() {
  g_browser_client = nullptr;
}

// static
AppBrowserClient* AppBrowserClient::Get() {
  return g_browser_client;
}

// Built on first request and kept from then on. Without a factory the answer is null and nothing
// is remembered, so a factory set later still takes effect on the next call. The HID, serial,
// Bluetooth and USB getters below follow the same pattern; callers borrow the pointer and must not
// delete it.
NotificationHub* AppBrowserClient::GetPlatformNotificationHelper() {
  if (!notification_hub_ && notification_hub_factory_) {
    notification_hub_ = notification_hub_factory_();
  }
  return notification_hub_.get();
}

void AppBrowserClient::ForwardToPermissionHelper(
    content::RenderFrameHost* frame,
    base::OnceCallback<void(bool silenced, bool granted)> answer) {
  content::WebContents* web_contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  PermissionHelper* helper =
      web_contents ? PermissionHelper::FromWebContents(web_contents) : nullptr;
  // Without a frame, a page or a helper the answer runs at once, inside this call, as not silenced
  // and not granted. Callers must therefore be ready for the callback before this method returns.
  if (!helper) {
    std::move(answer).Run(false, false);
    return;
  }
  // The mute state is bound now as the first argument, and the helper supplies the second,
  // `granted`. Muting the page while the request is pending thus doesn't change what `silenced`
  // reports.
  helper->RequestNotificationPermission(
      frame, base::BindOnce(std::move(answer), web_contents->IsAudioMuted()));
}

content::HidDelegate* AppBrowserClient::GetHidDelegate() {
  if (!hid_delegate_ && hid_delegate_factory_) {
    hid_delegate_ = hid_delegate_factory_();
  }
  return hid_delegate_.get();
}

content::SerialDelegate* AppBrowserClient::GetSerialDelegate() {
  if (!serial_delegate_ && serial_delegate_factory_) {
    serial_delegate_ = serial_delegate_factory_();
  }
  return serial_delegate_.get();
}

content::BluetoothDelegate* AppBrowserClient::GetBluetoothDelegate() {
  if (!bluetooth_delegate_ && bluetooth_delegate_factory_) {
    bluetooth_delegate_ = bluetooth_delegate_factory_();
  }
  return bluetooth_delegate_.get();
}

content::UsbDelegate* AppBrowserClient::GetUsbDelegate() {
  if (!usb_delegate_ && usb_delegate_factory_) {
    usb_delegate_ = usb_delegate_factory_();
  }
  return usb_delegate_.get();
}

content::PlatformNotificationService*
AppBrowserClient::GetPlatformNotificationService(
    content::BrowserContext* /*browser_context*/) {
  // One service answers for every browser context, which is why the context argument is ignored.
  // It is handed this client, so it must not be used after the client is gone.
  if (!notification_service_) {
    notification_service_ = std::make_unique<AppNotificationService>(this);
  }
  return notification_service_.get();
}

BadgeWeakHelper* AppBrowserClient::GetWeakHelper() {
  // The helper exists to give out weak pointers: the service-worker badge binder below holds one,
  // so its callback can tell that the client has gone without keeping it alive.
  if (!weak_helper_) {
    weak_helper_ = CreateWeakHelper();
  }
  return weak_helper_.get();
}

// static
void AppBrowserClient::StoreApplicationLocale(const std::string& locale) {
  bool stored_for_io = false;
  if (content::BrowserThread::IsThreadInitialized(content::BrowserThread::IO)) {
    scoped_refptr<base::SingleThreadTaskRunner> io_runner =
        content::GetIOThreadTaskRunner();
    // BindOnce copies the string, so the IO thread gets its own and the two copies need no lock.
    // Until the posted task runs, IO-thread readers still get the old locale while other threads
    // already see the new one. A refused post, as when the thread is shutting down, leaves the
    // flag false and leads to the direct write below.
    stored_for_io =
        io_runner && io_runner->PostTask(
                         FROM_HERE, base::BindOnce(&SetIoThreadLocale, locale));
  }
  if (!stored_for_io) {
    // No IO thread reads the copy yet (or any more).
    SetIoThreadLocale(locale);
  }
  if (&MainLocale() != &locale) {
    MainLocale() = locale;
  }
}

std::string AppBrowserClient::GetApplicationLocale() {
  // The calling thread picks the copy. Reading the main copy from the IO thread would race with a
  // store made on the UI thread.
  if (content::BrowserThread::CurrentlyOn(content::BrowserThread::IO)) {
    return IoThreadLocale();
  }
  return MainLocale();
}

void AppBrowserClient::SetUserAgentOverride(const std::string& user_agent) {
  user_agent_override_ = user_agent;
}

std::string AppBrowserClient::GetUserAgent() {
  // An empty override counts as none, so setting an empty string brings the built default back.
  if (!user_agent_override_.empty()) {
    return user_agent_override_;
  }
  return BuildDefaultUserAgent();
}

std::string AppBrowserClient::GetProduct() {
  return std::string(kProductName) + "/" + kProductVersion;
}

std::string AppBrowserClient::GetRevision() {
  return kProductRevision;
}

std::unique_ptr<content::DevToolsManagerDelegate>
AppBrowserClient::CreateDevToolsManagerDelegate() {
  // Without a factory the engine gets null, meaning that the embedder has no delegate of its own.
  return devtools_delegate_factory_ ? devtools_delegate_factory_() : nullptr;
}

// Keeps both vectors sorted by process id, since the lookups below use binary search. The last
// frame launched in a process decides its page: with {3, A} and {7, B} stored, recording 5 for C
// inserts between them, while recording 7 for C replaces B.
void AppBrowserClient::RecordFrameProcess(int render_process_id,
                                          content::WebContents* web_contents,
                                          FrameKind kind) {
  auto entry = std::lower_bound(
      process_contents_.begin(), process_contents_.end(), render_process_id,
      [](const auto& item, int id) { return item.first < id; });
  if (entry != process_contents_.end() && entry->first == render_process_id) {
    entry->second = web_contents;
  } else {
    process_contents_.insert(entry, {render_process_id, web_contents});
  }

  auto sub_frame =
      std::lower_bound(sub_frame_processes_.begin(), sub_frame_processes_.end(),
                       render_process_id);
  bool listed = sub_frame != sub_frame_processes_.end() &&
                *sub_frame == render_process_id;
  // The list follows the latest kind recorded for the process: a main frame launched in a listed
  // process takes it off again. Testing `listed` first keeps ids unique, so the single erase is
  // enough to remove one.
  if (kind == FrameKind::kSubFrame && !listed) {
    sub_frame_processes_.insert(sub_frame, render_process_id);
  } else if (kind == FrameKind::kMainFrame && listed) {
    sub_frame_processes_.erase(sub_frame);
  }
}

std::pair<bool, content::WebContents*>
AppBrowserClient::FindWebContentsOfProcess(int render_process_id) const {
  auto entry = std::lower_bound(
      process_contents_.begin(), process_contents_.end(), render_process_id,
      [](const auto& item, int id) { return item.first < id; });
  // The bool tells an id that was never recorded from one recorded with a null page.
  // AppendRendererSwitches goes to its fallback lookup in both cases.
  if (entry == process_contents_.end() || entry->first != render_process_id) {
    return {false, nullptr};
  }
  return {true, entry->second};
}

bool AppBrowserClient::IsSubFrameProcess(int render_process_id) const {
  // Relies on the sorted order that RecordFrameProcess keeps. An id that was never recorded gives
  // false and so counts as a main-frame process.
  return std::binary_search(sub_frame_processes_.begin(),
                            sub_frame_processes_.end(), render_process_id);
}

std::unique_ptr<content::BrowserMainParts>
AppBrowserClient::CreateBrowserMainParts(bool /*is_integration_test*/) {
  return main_parts_factory_ ? main_parts_factory_() : nullptr;
}

void AppBrowserClient::RenderProcessWillLaunch(
    content::RenderProcessHost* host) {
  // A host may launch several processes in turn: observe it once.
  host->RemoveObserver(this);
  // Removing an observer that isn't registered does nothing, so the pair works for a first launch
  // and for a relaunch alike. The observation ends in RenderProcessHostDestroyed.
  host->AddObserver(this);
}

void AppBrowserClient::RenderFrameProcessWillLaunch(
    content::RenderFrameHost* frame,
    content::RenderProcessHost* process) {
  // Having a parent frame is what makes it a sub-frame here. AppendRendererSwitches later looks
  // this record up by the same process id to find the page whose preferences apply.
  RecordFrameProcess(
      process->GetID(), content::WebContents::FromRenderFrameHost(frame),
      frame->GetParent() ? FrameKind::kSubFrame : FrameKind::kMainFrame);
}

std::vector<std::unique_ptr<content::NavigationThrottle>>
AppBrowserClient::CreateThrottlesForNavigation(
    content::NavigationHandle* navigation) {
  // The runtime's scripts hear of a navigation before the engine's own
  // checks decide on it.
  std::vector<std::unique_ptr<content::NavigationThrottle>> throttles;
  // The engine consults throttles in the order of this vector, so a new one must be placed by whom
  // it should precede, not just appended.
  throttles.push_back(std::make_unique<NavigationEventThrottle>(navigation));
  throttles.push_back(
      std::make_unique<extensions::ExtensionNavigationThrottle>(navigation));
  throttles.push_back(
      std::make_unique<extensions::ViewerFrameNavigationThrottle>(navigation));
  throttles.push_back(
      std::make_unique<extensions::ViewerStreamNavigationThrottle>(
          navigation, std::make_unique<extensions::ViewerStreamDelegate>()));
  return throttles;
}

// Asks the preference hooks which renderer switches each page would get, and lets the new window
// share the opener's process when the two lists are equal. Switches are fixed when a process
// starts, so a page that needs others can't be served by the opener's renderer.
bool AppBrowserClient::PlacesWindowWithOpener(
    content::RenderFrameHost* opener,
    content::WebContents* new_contents) {
  content::WebContents* opener_contents =
      content::WebContents::FromRenderFrameHost(opener);
  // Without hooks no page has switches of its own, and without an opener page there is nothing to
  // compare, so the window stays with its opener.
  if (!page_preferences_hooks_ || !opener_contents) {
    return true;
  }
  // Taken from the opener's process and used for both lists, so the sub-frame flag alone can't
  // make them differ.
  const bool sub_frame = IsSubFrameProcess(opener->GetProcess()->GetID());
  base::CommandLine opener_switches(base::CommandLine::NO_PROGRAM);
  base::CommandLine window_switches(base::CommandLine::NO_PROGRAM);
  page_preferences_hooks_->AppendCommandLineSwitches(
      opener_contents, &opener_switches, sub_frame);
  page_preferences_hooks_->AppendCommandLineSwitches(
      new_contents, &window_switches, sub_frame);
  // Both lines start without a program, so just the switches are compared. The comparison is
  // ordered: the hooks have to append in a fixed order for equal preferences to give equal lists.
  return opener_switches.argv() == window_switches.argv();
}

bool AppBrowserClient::CanCreateWindow(content::RenderFrameHost* opener,
                                       const GURL& /*opener_url*/,
                                       const GURL& target_url,
                                       const content::Referrer& /*referrer*/,
                                       const std::string& frame_name,
                                       int32_t disposition,
                                       const std::string& /*features*/,
                                       bool user_gesture,
                                       bool /*opener_suppressed*/,
                                       bool* no_javascript_access) {
  content::WebContents* web_contents =
      content::WebContents::FromRenderFrameHost(opener);
  // Three outcomes: true refuses the window, false allows it with script access, and no value
  // leaves the choice to the delegate. A missing page or missing hooks count as no value.
  std::optional<bool> forbidden =
      page_preferences_hooks_ && web_contents
          ? page_preferences_hooks_->ForbidsWindowOpening(web_contents)
          : std::nullopt;
  if (forbidden.has_value()) {
    if (*forbidden) {
      return false;
    }
    *no_javascript_access = false;
    return true;
  }
  // With no delegate the window is refused. `no_javascript_access` is not written on this path, so
  // it keeps what the caller put there.
  return delegate_ &&
         delegate_->DecideWindowOpen(opener, target_url, frame_name,
                                     disposition, user_gesture);
}

void AppBrowserClient::AllowCertificateError(
    content::WebContents* web_contents,
    int cert_error,
    const net::SSLInfo& ssl_info,
    const GURL& request_url,
    bool is_primary_main_frame_request,
    bool strict_enforcement,
    content::CertificateErrorCallback callback) {
  if (!delegate_) {
    return;
  }
  delegate_->OnCertificateError(web_contents, cert_error, ssl_info, request_url,
                                is_primary_main_frame_request,
                                strict_enforcement, std::move(callback));
}

std::unique_ptr<content::LoginDelegate> AppBrowserClient::CreateLoginDelegate(
    const net::AuthChallengeInfo& auth_info,
    content::WebContents* web_contents,
    content::BrowserContext* /*browser_context*/,
    int process_id,
    bool is_request_for_primary_main_frame,
    bool is_request_for_navigation,
    const GURL& url,
    scoped_refptr<net::HttpResponseHeaders> response_headers,
    bool first_auth_attempt,
    content::LoginDelegate::LoginAuthRequiredCallback auth_required_callback) {
  // The handler takes these in a different order from this method: the process id comes after the
  // two request flags. Booleans and integers convert into each other silently, so a swap here
  // could still compile. The caller owns the returned handler.
  return std::make_unique<AppLoginHandler>(
      auth_info, web_contents, is_request_for_primary_main_frame,
      is_request_for_navigation, process_id, url, std::move(response_headers),
      first_auth_attempt, std::move(auth_required_callback));
}

base::OnceClosure AppBrowserClient::SelectClientCertificate(
    content::BrowserContext* browser_context,
    int process_id,
    content::WebContents* web_contents,
    net::SSLCertRequestInfo* cert_request_info,
    net::ClientCertIdentityList client_certs,
    std::unique_ptr<content::ClientCertificateDelegate> delegate) {
  // With nothing to choose from, the request goes on at once with neither certificate nor key, and
  // no one is asked.
  if (client_certs.empty()) {
    delegate->ContinueWithCertificate(nullptr, nullptr);
    return base::OnceClosure();
  }
  if (delegate_) {
    // Ownership of the certificate list and of the engine's delegate moves on here; neither may be
    // touched afterwards.
    delegate_->SelectClientCertificate(
        browser_context, process_id, web_contents, cert_request_info,
        std::move(client_certs), std::move(delegate));
  }
  return base::OnceClosure();
}

bool AppBrowserClient::HandleExternalProtocol(
    const GURL& url,
    WebContentsGetter web_contents_getter,
    int /*frame_tree_node_id*/,
    bool has_user_gesture,
    content::RenderFrameHost* initiator) {
  // The frame is named by its ids: it may be gone when the task runs.
  const std::pair<int, int> initiator_id =
      initiator ? initiator->GetGlobalId() : std::pair<int, int>(-1, -1);
  // The work runs as a separate task and this method returns true before it starts, so the engine
  // treats the URL as handled even if permission is later refused. What the task needs is bound by
  // value, the opener included, and `this` is not captured, so the task doesn't depend on the
  // client being alive.
  UiTaskRunner()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](GURL url, WebContentsGetter getter, std::pair<int, int> frame_id,
             bool user_gesture, ExternalUrlOpener opener) {
            content::WebContents* web_contents = getter.Run();
            PermissionHelper* helper =
                PermissionHelper::FromWebContents(web_contents);
            if (!helper) {
              return;
            }
            content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
                frame_id.first, frame_id.second);
            // Reached when there was no initiator, whose ids are then -1 and -1, or when the frame
            // went away before the task ran. The page's main frame then stands in as the one
            // asking.
            if (!frame) {
              frame = web_contents->GetPrimaryMainFrame();
            }
            const std::string escaped =
                base::EscapeExternalHandlerValue(url.spec());
            // The helper is asked about the URL as it came, while the opener later gets the
            // escaped text, parsed by GURL once more and so in normalised form. The escaped string
            // is bound here because the answer may come long after this task has ended.
            helper->RequestOpenExternal(
                frame, user_gesture, url,
                base::BindOnce(
                    [](std::string escaped, ExternalUrlOpener opener,
                       bool granted) {
                      // An opener that was unset when the URL arrived makes a granted request end
                      // quietly.
                      if (granted && opener) {
                        opener.Run(escaped);
                      }
                    },
                    GURL(escaped).spec(), std::move(opener)));
          },
          url, std::move(web_contents_getter), initiator_id, has_user_gesture,
          external_url_opener_));
  return true;
}

namespace {
// Called from RenderProcessConnected, not from RenderProcessReady, whatever the name suggests.
// Null means that there is no hook.
AppBrowserClient::RendererReadyHook g_renderer_ready_hook = nullptr;
}  // namespace

// static
void AppBrowserClient::SetRendererReadyHook(RendererReadyHook hook) {
  g_renderer_ready_hook = hook;
}

namespace {
AppBrowserClient::ResponseInterceptor g_response_interceptor = nullptr;
}  // namespace

// static
void AppBrowserClient::SetResponseInterceptor(ResponseInterceptor interceptor) {
  g_response_interceptor = interceptor;
}

std::optional<std::string> AppBrowserClient::InterceptNavigationResponse(
    content::NavigationHandle* navigation,
    const std::string& mime_type,
    const net::HttpResponseHeaders* headers,
    std::string* body) {
  // With no interceptor the result is std::nullopt and `body` is left as it was. An empty string
  // would be a different answer, since the optional would then hold a value.
  return g_response_interceptor
             ? g_response_interceptor(navigation, mime_type, headers, body)
             : std::nullopt;
}

namespace {
AppBrowserClient::ChildFrameUrlChooser g_child_frame_url_chooser = nullptr;
AppBrowserClient::GuestMenuHandler g_guest_menu_handler = nullptr;
}  // namespace

// static
void AppBrowserClient::SetGuestMenuHandler(GuestMenuHandler handler) {
  g_guest_menu_handler = handler;
}

bool AppBrowserClient::HandleGuestFrameContextMenu(
    content::RenderFrameHost* frame,
    const content::ContextMenuParams& params) {
  // Without a handler the answer is false, which reports the menu as not handled here.
  return g_guest_menu_handler && g_guest_menu_handler(frame, params);
}

// static
void AppBrowserClient::SetChildFrameUrlChooser(ChildFrameUrlChooser chooser) {
  g_child_frame_url_chooser = chooser;
}

GURL AppBrowserClient::ChildFrameUrlOverride(content::RenderFrameHost* parent,
                                             const GURL& url) {
  // An empty GURL stands for no override; it isn't valid, so a caller can tell it from a real
  // address.
  return g_child_frame_url_chooser ? g_child_frame_url_chooser(parent, url)
                                   : GURL();
}

void AppBrowserClient::RenderProcessConnected(
    content::RenderProcessHost* host) {
  // The renderer checks its session's spelling itself.
  if (spellcheck::SpellcheckService* service = SpellcheckServiceForContext(
          static_cast<AppBrowserContext*>(host->GetBrowserContext()))) {
    service->InitForRenderer(host);
  }
  // Runs after the spelling set-up, so the hook may count on that having been started for contexts
  // that have the service.
  if (g_renderer_ready_hook) {
    g_renderer_ready_hook(host);
  }
}

void AppBrowserClient::RenderProcessReady(content::RenderProcessHost* host) {
  if (delegate_) {
    delegate_->TrackRendererProcess(host);
  }
}

void AppBrowserClient::RenderProcessExited(
    content::RenderProcessHost* host,
    const content::ChildProcessTerminationInfo& info) {
  // The process table is left alone here, because the same host may launch another process under
  // its id. The entry goes when the host itself is destroyed.
  if (delegate_) {
    delegate_->ReportRendererGone(host, info);
  }
}

void AppBrowserClient::RenderProcessHostDestroyed(
    content::RenderProcessHost* host) {
  // Both records are dropped together. A leftover entry would keep a raw page pointer that a later
  // lookup could return, and erasing keeps the remaining ids in sorted order.
  int id = host->GetID();
  std::erase_if(process_contents_,
                [id](const auto& item) { return item.first == id; });
  std::erase(sub_frame_processes_, id);
  host->RemoveObserver(this);
}

void AppBrowserClient::CheckChildProgram(
    const base::CommandLine& command_line) {
  // Making the path absolute asks the file system, which this thread may otherwise be barred from
  // doing.
  base::ScopedAllowBlocking allow_blocking;
  base::FilePath program =
      base::MakeAbsoluteFilePath(command_line.GetProgram());
  base::FilePath child_exe;
  CHECK(base::PathService::Get(content::CHILD_PROCESS_EXE, &child_exe));
  // Both annotations are set before the CHECK below, so a crash report from it names the two paths
  // that differed. They are cleared when this method returns.
  ScopedCrashAnnotation program_key(kChildProgramCrashKey,
                                    program.AsUTF8Unsafe());
  ScopedCrashAnnotation child_exe_key(kChildProcessExeCrashKey,
                                      child_exe.AsUTF8Unsafe());
  // A mismatch ends the browser process rather than start a child from another executable. Both
  // sides are full paths by now, so a relative program name alone doesn't cause a mismatch.
  CHECK(program == child_exe)
      << "child process runs " << command_line.GetProgram() << ", not "
      << child_exe;
}

void AppBrowserClient::AppendExtraCommandLineSwitches(
    base::CommandLine* command_line,
    int child_process_id) {
  // Comes first, so that no switch is worked out for a command line with the wrong program.
  CheckChildProgram(*command_line);
  std::string process_type =
      command_line->GetSwitchValueASCII(::switches::kProcessType);

  // Done before the early return below, so child types other than renderers and utility processes
  // get the directory too. When the path isn't known the switch is left out and the launch goes
  // on.
  if (process_type != ::switches::kZygoteProcess) {
    base::FilePath user_data_dir;
    if (base::PathService::Get(content::DIR_USER_DATA, &user_data_dir)) {
      command_line->AppendSwitchPath(::switches::kUserDataDir, user_data_dir);
    }
  }

  bool is_renderer = process_type == ::switches::kRendererProcess;
  // Other child types, such as the GPU process, need nothing further and stop here.
  if (!is_renderer && process_type != ::switches::kUtilityProcess) {
    return;
  }
  // Copies just the listed switches, and of those the ones present on the browser's own command
  // line. A new switch that children must see has to be added to the list.
  command_line->CopySwitchesFrom(
      *base::CommandLine::ForCurrentProcess(),
      std::vector<std::string>(std::begin(kCopiedChildSwitches),
                               std::end(kCopiedChildSwitches)));
  // A renderer without a host yet gets it once its host exists.
  if (!is_renderer || content::RenderProcessHost::FromID(child_process_id)) {
    const std::vector<std::string> allowlist =
        network::GetSecureOriginAllowlist();
    // An empty list adds no switch at all, rather than one with an empty value. Entries A and B
    // are passed as "A,B", so an entry must not itself contain a comma.
    if (!allowlist.empty()) {
      command_line->AppendSwitchASCII(::switches::kSecureOriginAllowlist,
                                      base::JoinString(allowlist, ","));
    }
  }
  if (is_renderer) {
    AppendRendererSwitches(command_line, child_process_id);
  }
}

void AppBrowserClient::AppendRendererSwitches(base::CommandLine* command_line,
                                              int child_process_id) {
  LPWSTR app_id = nullptr;
  if (GetCurrentProcessExplicitAppUserModelID(&app_id) == S_OK && app_id) {
    command_line->AppendSwitchNative(switches::kAppUserModelId,
                                     base::UTF16ToUTF8(app_id));
  }
  // The id was allocated by the system and is ours to free. When the process has no explicit id
  // the pointer is still null, which CoTaskMemFree accepts, so one call serves both paths.
  CoTaskMemFree(app_id);
  if (delegate_) {
    command_line->AppendSwitchPath(switches::kAppPath,
                                   delegate_->AppPathValue());
  }
  // The variable's presence is what counts; its value isn't read.
  if (base::Environment::Create()->HasVar(kTraceApiFilterHitsVariable)) {
    command_line->AppendSwitch(switches::kTraceApiFilterHits);
  }
  if (page_preferences_hooks_) {
    auto [recorded, web_contents] = FindWebContentsOfProcess(child_process_id);
    // Falls back to the hooks' own lookup both for a process without a record and for one recorded
    // with a null page. If that finds no page either, the page's switches are left out.
    if (!recorded || !web_contents) {
      web_contents = page_preferences_hooks_->FromProcessId(child_process_id);
    }
    if (web_contents) {
      page_preferences_hooks_->AppendCommandLineSwitches(
          web_contents, command_line, IsSubFrameProcess(child_process_id));
    }
  }
  // Looked up apart from the page above, since preload scripts belong to the browser context.
  // Without a host, or with a context of another class, the switch is skipped.
  content::RenderProcessHost* host =
      content::RenderProcessHost::FromID(child_process_id);
  AppBrowserContext* context =
      host ? FromBrowserContext(host->GetBrowserContext()) : nullptr;
  PreloadScriptList* preload_scripts =
      context ? PreloadScriptList::FromBrowserContext(context) : nullptr;
  // The switch goes to each renderer started for such a context, because at launch nothing here
  // tells whether a service worker will run in it.
  if (preload_scripts && preload_scripts->HasScriptsOfType1()) {
    command_line->AppendSwitch(switches::kServiceWorkerPreload);
  }
}

namespace {
// These four pointers are read when a frame registers its interfaces, and the callback then keeps
// its own copy. Changing one later affects frames registered afterwards, not those already set up.
AppBrowserClient::WebContentsHelperBinder g_helper_binder = nullptr;
AppBrowserClient::WebContentsHelperBinder g_extension_frame_binder = nullptr;
AppBrowserClient::WebContentsHelperBinder g_plugin_info_binder = nullptr;
AppBrowserClient::WebContentsHelperBinder g_suggestion_binder = nullptr;

// Finds the frame again by its ids: the binder may run after it went.
void AddFrameBinder(content::RenderFrameHost& frame,
                    blink::AssociatedInterfaceRegistry& registry,
                    const char* name,
                    AppBrowserClient::WebContentsHelperBinder binder) {
  // Binds the function pointer and two ids, nothing that points at the frame. If the frame is gone
  // when the request comes, the endpoint is dropped, which closes that pipe.
  registry.AddInterface(
      name,
      base::BindRepeating(
          [](AppBrowserClient::WebContentsHelperBinder binder, int process_id,
             int routing_id, mojo::PendingAssociatedEndpoint endpoint) {
            if (content::RenderFrameHost* host =
                    content::RenderFrameHost::FromID(process_id, routing_id)) {
              binder(host, std::move(endpoint));
            }
          },
          binder, frame.GetProcess()->GetID(), frame.GetRoutingID()));
}
}  // namespace

// static
void AppBrowserClient::SetExtensionFrameHostBinder(
    WebContentsHelperBinder binder) {
  g_extension_frame_binder = binder;
}

// static
void AppBrowserClient::SetPluginInfoHostBinder(WebContentsHelperBinder binder) {
  g_plugin_info_binder = binder;
}

// static
void AppBrowserClient::SetSuggestionDriverBinder(
    WebContentsHelperBinder binder) {
  g_suggestion_binder = binder;
}

// static
void AppBrowserClient::SetWebContentsHelperBinder(
    WebContentsHelperBinder binder) {
  g_helper_binder = binder;
}

void AppBrowserClient::RegisterAssociatedInterfaceBindersForRenderFrameHost(
    content::RenderFrameHost& frame,
    blink::AssociatedInterfaceRegistry& registry) {
  // Every frame has the helper, whatever its page allows.
  if (g_helper_binder) {
    AddFrameBinder(frame, registry, mojom::kWebContentsHelperIpcName,
                   g_helper_binder);
  }
  if (g_extension_frame_binder) {
    // Any frame may call; the browser decides who the caller is.
    AddFrameBinder(frame, registry, mojom::kExtensionFrameHostIpcName,
                   g_extension_frame_binder);
  }
  if (g_plugin_info_binder) {
    AddFrameBinder(frame, registry, mojom::kRendererSyncRequestIpcName,
                   g_plugin_info_binder);
  }
  if (g_suggestion_binder) {
    AddFrameBinder(frame, registry, mojom::kSuggestionDriverIpcName,
                   g_suggestion_binder);
  }
  content::WebContents* web_contents =
      content::WebContents::FromRenderFrameHost(&frame);
  // From here on just the main-script interface remains. The ones above are registered even for a
  // frame without a page or when no IPC binder is set.
  if (!web_contents || !frame_ipc_binder_) {
    return;
  }
  // A sub-frame talks to the main script only when its page allows the
  // runtime's features in sub-frames.
  const bool main_frame = web_contents->GetPrimaryMainFrame() == &frame ||
                          frame.GetParent() == nullptr;
  // A frame without a parent counts as main even when it isn't its page's primary main frame at
  // this moment. With no hooks set, sub-frames don't get this interface.
  if (!main_frame &&
      !(page_preferences_hooks_ &&
        page_preferences_hooks_->AllowsRuntimeInSubFrames(web_contents))) {
    return;
  }
  // The binder finds the frame again by its id: it may run after the
  // frame is gone.
  registry.AddInterface(
      mojom::kRendererToMainIpcName,
      base::BindRepeating(
          [](FrameIpcBinder binder, int process_id, int routing_id,
             mojo::PendingAssociatedEndpoint endpoint) {
            if (content::RenderFrameHost* host =
                    content::RenderFrameHost::FromID(process_id, routing_id)) {
              binder.Run(host, std::move(endpoint));
            }
          },
          frame_ipc_binder_, frame.GetProcess()->GetID(),
          frame.GetRoutingID()));
}

void AppBrowserClient::RegisterAssociatedInterfaceBindersForServiceWorker(
    const content::ServiceWorkerVersionInfo& version,
    blink::AssociatedInterfaceRegistry& registry) {
  // The process id is bound into the callback below as the worker's address, so a version that has
  // no process yet must not reach this point.
  CHECK_NE(version.process_id, -1) << "a service worker without a renderer";
  if (!worker_ipc_binder_) {
    return;
  }
  // The binder receives the process and version ids as they are. Unlike the frame callbacks above,
  // nothing looks the worker up first, so the binder itself must deal with one that has stopped.
  registry.AddInterface(
      mojom::kRendererToMainIpcName,
      base::BindRepeating(worker_ipc_binder_, version.process_id,
                          version.version_id));
}

namespace {
AppBrowserClient::NetworkHintsBinder g_network_hints_binder = nullptr;
AppBrowserClient::FileSystemAccessBinder g_file_system_access_binder = nullptr;
AppBrowserClient::ServiceWorkerFileSystemAccessBinder
    g_worker_file_system_access_binder = nullptr;
AppBrowserClient::SharedWorkerFileSystemAccessBinder
    g_shared_worker_file_system_access_binder = nullptr;
}  // namespace

// static
void AppBrowserClient::SetSharedWorkerFileSystemAccessBinder(
    SharedWorkerFileSystemAccessBinder binder) {
  g_shared_worker_file_system_access_binder = binder;
}

// static
void AppBrowserClient::SetServiceWorkerFileSystemAccessBinder(
    ServiceWorkerFileSystemAccessBinder binder) {
  g_worker_file_system_access_binder = binder;
}

// static
void AppBrowserClient::SetFileSystemAccessBinder(
    FileSystemAccessBinder binder) {
  g_file_system_access_binder = binder;
}

// static
void AppBrowserClient::SetNetworkHintsBinder(NetworkHintsBinder binder) {
  g_network_hints_binder = binder;
}

void AppBrowserClient::RegisterBrowserInterfaceBindersForFrame(
    content::RenderFrameHost* /*frame*/,
    mojo::BinderMapWithContext<content::RenderFrameHost*>* map) {
  map->Add<blink::mojom::BadgeService>(
      base::BindRepeating(&BadgeService::BindFrameReceiver));
  // An interface whose binder isn't set stays out of the map altogether. These pointers are read
  // while the map is being filled, so setting one later doesn't reach this map.
  if (g_network_hints_binder) {
    map->Add<blink::mojom::NetworkHintsHandler>(
        base::BindRepeating(g_network_hints_binder));
  }
  if (g_file_system_access_binder) {
    map->Add<blink::mojom::FileSystemAccessHost>(
        base::BindRepeating(g_file_system_access_binder));
  }
}

void AppBrowserClient::RegisterBrowserInterfaceBindersForServiceWorker(
    content::BrowserContext* /*browser_context*/,
    const content::ServiceWorkerVersionInfo& /*version*/,
    mojo::BinderMapWithContext<const content::ServiceWorkerVersionInfo&>* map) {
  // A worker badges the application as its pages do; its scope is what
  // the receiver is bound for. Once the client is gone, nothing is bound.
  map->Add<blink::mojom::BadgeService>(base::BindRepeating(
      [](base::WeakPtr<BadgeWeakHelper> client,
         const content::ServiceWorkerVersionInfo& version,
         mojo::PendingReceiver<blink::mojom::BadgeService> receiver) {
        if (!client) {
          return;
        }
        BadgeService::CreateBrowserClientHelper(
            content::RenderProcessHost::FromID(version.process_id),
            version.scope, std::move(receiver));
      },
      GetWeakHelper()->GetWeakPtr()));
  if (g_worker_file_system_access_binder) {
    map->Add<blink::mojom::FileSystemAccessHost>(
        base::BindRepeating(g_worker_file_system_access_binder));
  }
}

void AppBrowserClient::RegisterBrowserInterfaceBindersForSharedWorker(
    content::BrowserContext* /*browser_context*/,
    const content::SharedWorkerInfo& /*worker*/,
    mojo::BinderMapWithContext<const content::SharedWorkerInfo&>* map) {
  // Shared workers get no badge service here, unlike frames and service workers.
  if (g_shared_worker_file_system_access_binder) {
    map->Add<blink::mojom::FileSystemAccessHost>(
        base::BindRepeating(g_shared_worker_file_system_access_binder));
  }
}

// Layers the settings: fixed defaults first, then the system theme and locale fonts, then the
// page's own preferences, so each step can override the one before. The loader-factory methods
// below also call this with throwaway preferences just to learn whether web security is on, so it
// has to give the same result when run repeatedly.
void AppBrowserClient::OverrideWebkitPrefs(
    content::WebContents* web_contents,
    content::SiteInstance* /*main_frame_site*/,
    content::WebPreferences* prefs) {
  prefs->javascript_enabled = true;
  prefs->web_security_enabled = true;
  prefs->loads_images_automatically = true;
  prefs->dom_paste_enabled = false;
  prefs->javascript_can_access_clipboard = true;
  prefs->allow_running_insecure_content = false;
  prefs->hyperlink_auditing_enabled = true;
  // This and the next setting follow one build flag, so file pages get both privileges or neither.
  prefs->allow_file_access_from_file_urls =
      BuildFlagGrantsFileSchemePrivileges();
  prefs->allow_universal_access_from_file_urls =
      BuildFlagGrantsFileSchemePrivileges();
  prefs->webgl1_enabled = true;
  prefs->webgl2_enabled = true;
  prefs->spatial_navigation_enabled = false;
  // Equal limits leave the page scale no room to change: it stays at 1.0 unless the hooks below
  // widen the range.
  prefs->default_minimum_page_scale_factor = 1.0f;
  prefs->default_maximum_page_scale_factor = 1.0f;

  // Written to the page's renderer preferences, not to `prefs`, so it lasts beyond this call even
  // when the caller throws `prefs` away.
  web_contents->GetMutableRendererPrefs()->can_accept_load_drops = false;

  const ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  prefs->in_forced_colors = theme->InForcedColorsMode();
  prefs->preferred_color_scheme = theme->ShouldUseDarkColors()
                                      ? content::PreferredColorScheme::kDark
                                      : content::PreferredColorScheme::kLight;
  ApplyLocaleFontFamilies(prefs);
  // Has to stay last. Moving it up would let the defaults above overwrite what the page asked for.
  if (page_preferences_hooks_) {
    page_preferences_hooks_->ApplyToEnginePreferences(
        web_contents, prefs, web_contents->GetMutableRendererPrefs());
  }
}

base::FilePath AppBrowserClient::GetLoggingFileName(
    const base::CommandLine& command_line) {
  return ResolveLogFilePath(command_line);
}

base::FilePath AppBrowserClient::GetDefaultDownloadDirectory() {
  base::FilePath downloads;
  if (!base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &downloads)) {
    return base::FilePath();
  }
  return downloads;
}

std::vector<base::FilePath>
AppBrowserClient::GetNetworkContextsParentDirectory() {
  base::FilePath session_data_dir;
  // If the path key isn't registered the list is empty, rather than holding one empty path.
  if (!base::PathService::Get(kSessionDataDirPathKey, &session_data_dir)) {
    return {};
  }
  return {session_data_dir};
}

void AppBrowserClient::GetMediaDeviceIDSalt(
    content::RenderFrameHost* frame,
    MediaDeviceIDSaltCallback callback) {
  content::RenderProcessHost* host = frame ? frame->GetProcess() : nullptr;
  AppBrowserContext* context =
      host ? FromBrowserContext(host->GetBrowserContext()) : nullptr;
  // Runs the callback before returning, on every path. Without a frame, or with a context of
  // another class, the salt is an empty string.
  std::move(callback).Run(true,
                          context ? context->GetMediaSalt() : std::string());
}

void AppBrowserClient::OnNetworkServiceCreated(
    network::mojom::NetworkService* network_service) {
  if (SystemNetworkManager* manager = SystemNetworkManager::GetInstance()) {
    manager->ConfigureNetworkService(network_service);
  }
}

void AppBrowserClient::ConfigureNetworkContextParams(
    content::BrowserContext* browser_context,
    bool /*in_memory*/,
    network::mojom::NetworkContextParams* params) {
  AppBrowserContext* context = FromBrowserContext(browser_context);
  // A context of another class keeps the engine's parameters unchanged, without even the shared
  // defaults.
  if (!context) {
    return;
  }
  // The defaults every context of the runtime shares first, so that the
  // partition's own settings below win.
  SystemNetworkManager::ApplyDefaultNetworkContextParams(params);
  params->user_agent = context->GetEffectiveUserAgent();
  params->cors_origin_access_list = context->GetSharedCorsOriginAccessList()
                                        ->GetOriginAccessList()
                                        .CreateCorsOriginAccessPatternsList();
  // The header adds falling weights to a list of languages: "de-DE,de" becomes "de-DE,de;q=0.9". A
  // single language goes out without a weight.
  params->accept_language =
      net::HttpUtil::GenerateAcceptLanguageHeader(GetApplicationLocale());
  params->http_cache_enabled = context->use_cache();
  params->cookie_manager_params =
      std::make_unique<network::mojom::CookieManagerParams>();
  // A persistent partition keeps its network state under its storage
  // path; one in memory keeps the shared defaults and no files.
  if (!context->IsOffTheRecord()) {
    // The size limit and cookie settings matter just for partitions that write to disk. With both
    // session-cookie flags false, cookies without an expiry date don't outlive the run.
    params->http_cache_max_size = context->max_cache_size();
    params->enable_encrypted_cookies = BuildFlagEncryptsCookies();
    params->restore_old_session_cookies = false;
    params->persist_session_cookies = false;
  }
  // The configuration is a snapshot for the start. The pipe bound next is what can carry later
  // changes to the running network context, so both are needed.
  params->initial_ssl_config = context->CopySslConfig();
  context->BindSslConfigClient(
      params->ssl_config_client_receiver.InitWithNewPipeAndPassRemote());
  if (!context->IsOffTheRecord()) {
    const base::FilePath storage = context->GetPath();
    network::mojom::NetworkContextFilePaths paths;
    // The network data sits in a folder below the storage path, while the unsandboxed path is the
    // storage path itself. Migration moves existing files from the latter into the former; either
    // the policy flag or the feature is enough to start it.
    paths.data_directory = storage.Append(kNetworkDataDirectoryName);
    paths.unsandboxed_data_path = storage;
    paths.trigger_migration = SystemNetworkManager::ReadPolicyFlag() ||
                              base::FeatureList::IsEnabled(
                                  net::features::kTriggerNetworkDataMigration);
    paths.http_cache_directory = storage.Append(kNetworkCacheDirectoryName);
    paths.shared_dictionary_directory =
        storage.Append(kSharedDictionaryDirectoryName);
    // This and the names below carry no directory; the network service places these files under
    // the data directory.
    paths.cookie_database_name = base::FilePath(kCookieDatabaseName);
    paths.trust_token_database_name = base::FilePath(kTrustTokenDatabaseName);
    paths.reporting_and_nel_store_database_name =
        base::FilePath(kReportingAndNelStoreName);
    paths.transport_security_persister_file_name =
        base::FilePath(kTransportSecurityFileName);
    params->file_paths = std::move(paths);
  }
  // Partitions follow the proxy switches; without them, the system's
  // settings.
  if (base::CommandLine::InitializedForCurrentProcess()) {
    // With no proxy dictionary the initial configuration is left unset by this step. The outer
    // test is needed because ForCurrentProcess() must not be called before the command line has
    // been set up.
    if (std::optional<base::Value::Dict> proxy =
            ProxySwitchesDictionary(*base::CommandLine::ForCurrentProcess())) {
      std::unique_ptr<base::Environment> environment =
          base::Environment::Create();
      params->initial_proxy_config =
          net::ProxyConfig::FromPrefDictionary(*proxy, environment.get());
    }
  }
}

// static
AppBrowserContext* AppBrowserClient::FromBrowserContext(
    content::BrowserContext* browser_context) {
  // Not the registry: a context's network context may be made while the
  // context itself is still being made.
  return dynamic_cast<AppBrowserContext*>(browser_context);
}

namespace {
// While this is null, WillCreateURLLoaderFactory declines and loads go straight to their factory.
AppBrowserClient::UrlLoaderFactoryProxyMaker g_proxy_maker = nullptr;
AppBrowserClient::ExtensionUrlLoaderFactoryMaker g_extension_factory_maker =
    nullptr;
// The engine's routing id of a factory without a frame.
constexpr int32_t kMissingRoutingId = -2;
}  // namespace

// static
void AppBrowserClient::SetUrlLoaderFactoryProxyMaker(
    UrlLoaderFactoryProxyMaker maker) {
  g_proxy_maker = maker;
}

// static
void AppBrowserClient::SetExtensionUrlLoaderFactoryMaker(
    ExtensionUrlLoaderFactoryMaker maker) {
  g_extension_factory_maker = maker;
}

bool AppBrowserClient::DoesSiteRequireDedicatedProcess(
    content::BrowserContext* context,
    const GURL& url) {
  // Just addresses of the runtime's own scheme can qualify, and there the host is the extension's
  // id. An id that isn't enabled gives false, as does a missing registry.
  if (!url.SchemeIs(kRuntimeScheme) || !context) {
    return false;
  }
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(context);
  return registry && registry->enabled_extension(url.host());
}

namespace {
// Holds the caller's object by address, not a copy, so the interceptor must live until the setter
// is called again with null or another one.
const AppBrowserClient::WebSocketInterceptor* g_websocket_interceptor = nullptr;
}  // namespace

// static
void AppBrowserClient::SetWebSocketInterceptor(
    const WebSocketInterceptor* interceptor) {
  g_websocket_interceptor = interceptor;
}

bool AppBrowserClient::WillInterceptWebSocket(content::RenderFrameHost* frame) {
  if (!frame || !g_websocket_interceptor) {
    return false;
  }
  // No extension layer asks for sockets on this build.
  return g_websocket_interceptor->has_listeners(
      frame->GetProcess()->GetBrowserContext());
}

void AppBrowserClient::CreateWebSocket(
    content::RenderFrameHost* frame,
    WebSocketFactory factory,
    const GURL& url,
    const GURL& site_for_cookies,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client) {
  // Without an interceptor the base class opens the socket as usual.
  if (!g_websocket_interceptor) {
    ContentBrowserClient::CreateWebSocket(frame, std::move(factory), url,
                                          site_for_cookies, user_agent,
                                          std::move(handshake_client));
    return;
  }
  // The counter is shared with the URL loader proxies, so sockets and requests draw their ids from
  // one sequence. It is passed by address, so the client must outlive whatever keeps that pointer.
  g_websocket_interceptor->start_proxying(
      frame->GetProcess()->GetBrowserContext(), std::move(factory), url,
      site_for_cookies, user_agent, std::move(handshake_client),
      /*has_extra_headers=*/true, frame->GetProcess()->GetID(),
      frame->GetRoutingID(), frame->GetLastCommittedOrigin(),
      &request_id_counter_);
}

mojo::PendingRemote<network::mojom::URLLoaderFactory>
AppBrowserClient::CreateNonNetworkNavigationURLLoaderFactory(
    const std::string& scheme,
    int frame_tree_node_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromFrameTreeNodeId(frame_tree_node_id);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  AppBrowserContext* context =
      contents ? FromBrowserContext(contents->GetBrowserContext()) : nullptr;
  // Reached when the frame, its page or a context of our class can't be found. The result is an
  // unbound remote, which a caller can tell by its validity.
  if (!context) {
    return {};
  }
  // The extension maker gets -1 in place of a process id, and a frame tree node id as its last
  // argument. The sub-resource method below passes a routing id in that same place, so the two
  // numbers must not be mixed up.
  if (scheme == kRuntimeScheme) {
    return g_extension_factory_maker
               ? g_extension_factory_maker(context, -1, frame_tree_node_id)
               : mojo::PendingRemote<network::mojom::URLLoaderFactory>();
  }
  return context->scheme_handler_registry()->CreateLoaderFactoryForScheme(
      scheme);
}

void AppBrowserClient::RegisterNonNetworkSubresourceURLLoaderFactories(
    int render_process_id,
    int render_frame_id,
    NonNetworkURLLoaderFactoryMap* factories) {
  content::RenderProcessHost* process =
      content::RenderProcessHost::FromID(render_process_id);
  AppBrowserContext* context =
      process ? FromBrowserContext(process->GetBrowserContext()) : nullptr;
  if (!context) {
    return;
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(render_process_id, render_frame_id);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  // Pages whose web security is off may read any file.
  content::WebPreferences prefs;
  // Runs the full preference layering into a local object, so the answer includes what the page's
  // hooks decide.
  if (contents) {
    OverrideWebkitPrefs(contents, nullptr, &prefs);
  }
  // The second argument is true just for a known page whose web security is off. Without a page it
  // is false, whatever the untouched defaults in `prefs` say.
  context->scheme_handler_registry()->RegisterUrlLoaderFactories(
      factories, contents && !prefs.web_security_enabled);
  // Comes after the registry's factories, so for the runtime's scheme this one replaces any entry
  // already in the map.
  if (g_extension_factory_maker) {
    (*factories)[kRuntimeScheme] =
        g_extension_factory_maker(context, render_process_id, render_frame_id);
  }
}

void AppBrowserClient::OverrideURLLoaderFactoryParams(
    content::BrowserContext* /*browser_context*/,
    const url::Origin& /*origin*/,
    bool /*is_for_isolated_world*/,
    network::mojom::URLLoaderFactoryParams* factory_params) {
  // Factories that belong to no page, such as those for some workers, have no top frame token and
  // keep the engine's settings.
  if (!factory_params->top_frame_token) {
    return;
  }
  // Looks up the top frame, not the frame that loads, so sub-frames follow the preferences of the
  // page that holds them.
  content::RenderFrameHost* frame = content::RenderFrameHost::FromFrameToken(
      factory_params->process_id, *factory_params->top_frame_token);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  if (!contents) {
    return;
  }
  // A page whose web security is off reads every response whole.
  content::WebPreferences prefs;
  OverrideWebkitPrefs(contents, nullptr, &prefs);
  // The two flags are set when security is off and never cleared otherwise, so values the engine
  // has already put there stay.
  if (!prefs.web_security_enabled) {
    factory_params->disable_opaque_response_blocking = true;
    factory_params->is_web_security_disabled = true;
  }
}

void AppBrowserClient::RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
    content::BrowserContext* browser_context,
    NonNetworkURLLoaderFactoryMap* factories) {
  if (AppBrowserContext* context = FromBrowserContext(browser_context)) {
    // A worker's main resource is loaded here without a page, so there are no page preferences
    // that could ask for file access. For the same reason the extension maker below gets -1 for
    // both ids.
    context->scheme_handler_registry()->RegisterUrlLoaderFactories(
        factories, /*add_file_when_absent=*/false);
    if (g_extension_factory_maker) {
      (*factories)[kRuntimeScheme] = g_extension_factory_maker(context, -1, -1);
    }
  }
}

bool AppBrowserClient::WillCreateURLLoaderFactory(
    content::BrowserContext* browser_context,
    content::RenderFrameHost* frame,
    int render_process_id,
    URLLoaderFactoryType type,
    std::optional<int64_t> navigation_id,
    mojo::PendingReceiver<network::mojom::URLLoaderFactory>* factory_receiver,
    mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>*
        header_client,
    bool* /*bypass_redirect_checks*/) {
  AppBrowserContext* context = FromBrowserContext(browser_context);
  // Returning false before the pipe is touched leaves the factory exactly as the engine made it.
  // An unbound receiver has no pipe to put a proxy into.
  if (!context || !g_proxy_maker || !factory_receiver->is_valid()) {
    return false;
  }
  // No extension layer takes the pipe on this build, so every factory is
  // proxied; the proxy decides per request.
  mojo::PendingReceiver<network::mojom::URLLoaderFactory> clients =
      std::move(*factory_receiver);
  // Puts the proxy in the middle: `clients` is the end the loads arrive at, already moved out of
  // the caller's slot, and the slot now gets the receiving end of a new pipe. Loads then run from
  // client to proxy to `target` and on to the real factory. Filling the slot before emptying it
  // would lose the clients' pipe.
  mojo::PendingRemote<network::mojom::URLLoaderFactory> target;
  *factory_receiver = target.InitWithNewPipeAndPassReceiver();
  // A factory with a header-client slot shows its loads' final headers
  // and its CORS preflights to the proxy.
  mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
      header_client_receiver;
  // With a null slot the receiver stays unbound, and the proxy then gets no header-client pipe for
  // this factory.
  if (header_client) {
    header_client_receiver = header_client->InitWithNewPipeAndPassReceiver();
  }
  // The handlers and the counter are passed by address, so the context's scheme registry and this
  // client must outlive any use the proxy makes of them. A factory without a frame is given -2 as
  // its routing id, not the -1 used for the extension maker.
  g_proxy_maker(browser_context,
                &context->scheme_handler_registry()->intercept_handlers(),
                render_process_id,
                frame ? frame->GetRoutingID() : kMissingRoutingId,
                &request_id_counter_, navigation_id, std::move(clients),
                std::move(target), std::move(header_client_receiver),
                static_cast<int32_t>(type));
  return true;
}

}  // namespace vireo
