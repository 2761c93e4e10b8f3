#include "src/contents/web_contents_wrapper.h"

#include <optional>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/net/base/net_errors.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/navigation_event_throttle.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_names.h"
#include "src/devtools/draggable_regions.h"
#include "src/devtools/web_preferences_holder.h"

namespace vireo {
namespace names = contents_names;
namespace {

// The engine's typed transition from the address bar.
constexpr uint32_t kTypedFromAddressBar = 0x2000001;
// The engine's default referrer policy.
constexpr int32_t kDefaultReferrerPolicy = 1;

// The link from an engine contents to its wrapper.
class WrapperLink : public base::SupportsUserData::Data {
 public:
  explicit WrapperLink(WebContentsWrapper* wrapper) : wrapper(wrapper) {}
  WebContentsWrapper* const wrapper;
};

const char kWrapperLinkKey = 0;

// (process id, routing id) of `frame`; -1 each without one.
std::pair<int32_t, int32_t> FrameIds(content::RenderFrameHost* frame) {
  if (!frame) {
    return {-1, -1};
  }
  return {frame->GetProcess()->GetID(), frame->GetRoutingID()};
}

// The URL's text without user name and password.
std::string WithoutUserInfo(const GURL& url) {
  const std::string& spec = url.spec();
  if (url.username().empty() && url.password().empty()) {
    return spec;
  }
  size_t authority = spec.find("://");
  size_t at = spec.find('@', authority == std::string::npos ? 0 : authority);
  if (authority == std::string::npos || at == std::string::npos) {
    return spec;
  }
  return spec.substr(0, authority + 3) + spec.substr(at + 1);
}

}  // namespace

gin::WrapperInfo WebContentsWrapper::kWrapperInfo = {};

// static
WebContentsWrapper* WebContentsWrapper::FindFor(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  auto* link =
      static_cast<WrapperLink*>(web_contents->GetUserData(&kWrapperLinkKey));
  return link ? link->wrapper : nullptr;
}

// static
WebContentsWrapper::Created WebContentsWrapper::GetOrCreateFor(
    v8::Isolate* isolate,
    content::WebContents* web_contents) {
  WebContentsWrapper* wrapper = FindFor(web_contents);
  if (!wrapper) {
    wrapper = new WebContentsWrapper(isolate, web_contents);
  }
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

// static
WebContentsWrapper::Created WebContentsWrapper::CreateWithNewContents(
    v8::Isolate* isolate,
    const ScriptDictionary& web_preferences) {
  std::unique_ptr<content::WebContents> contents =
      content::WebContents::Create(content::WebContents::CreateParams(
          AppBrowserContext::DefaultWithOptions({})));
  if (!contents) {
    return {};
  }
  // Attaches itself to the contents, which owns it.
  new WebPreferencesHolder(contents.get(), web_preferences);
  auto* wrapper = new WebContentsWrapper(isolate, contents.get());
  wrapper->owned_contents_ = std::move(contents);
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

void WebContentsWrapper::Destroy() {
  // Observers may drop their last reference while the contents goes.
  std::unique_ptr<content::WebContents> contents = std::move(owned_contents_);
  contents.reset();
}

void WebContentsWrapper::ClosePage() {
  if (!web_contents_) {
    return;
  }
  if (web_contents_->NeedToFireBeforeUnloadOrUnloadEvents()) {
    web_contents_->DispatchBeforeUnload();
    return;
  }
  CloseContents(web_contents_);
}

void WebContentsWrapper::CloseContents(content::WebContents* /*contents*/) {
  // Not inside the caller's own notice: the window may be closing.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<WebContentsWrapper> wrapper) {
                       if (wrapper) {
                         wrapper->Destroy();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

// static
void WebContentsWrapper::InstallNavigationEventEmitter() {
  NavigationEventThrottle::SetEmitter(base::BindRepeating(
      [](std::string_view name,
         content::NavigationHandle* navigation) -> std::optional<bool> {
        WebContentsWrapper* wrapper = FindFor(navigation->GetWebContents());
        if (!wrapper) {
          return std::nullopt;
        }
        return wrapper->EmitNavigationEvent(name, navigation);
      }));
}

WebContentsWrapper::WebContentsWrapper(v8::Isolate* isolate,
                                       content::WebContents* web_contents)
    : content::WebContentsObserver(web_contents),
      isolate_(isolate),
      web_contents_(web_contents) {
  web_contents_->SetUserData(&kWrapperLinkKey,
                             std::make_unique<WrapperLink>(this));
  web_contents_->SetDelegate(this);
}

WebContentsWrapper::~WebContentsWrapper() {
  Destroy();
  if (web_contents_ && FindFor(web_contents_) == this) {
    web_contents_->RemoveUserData(&kWrapperLinkKey);
  }
  if (web_contents_ && web_contents_->GetDelegate() == this) {
    web_contents_->SetDelegate(nullptr);
  }
}

gin::ObjectTemplateBuilder WebContentsWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kClassName};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kClassName)
      .SetMethod(names::kLoadUrlMethod,
                 CreateMethodTemplate(
                     isolate, &WebContentsWrapper::LoadUrlFromScript, options))
      .SetMethod(
          names::kGetUrlMethod,
          CreateMethodTemplate(isolate, &WebContentsWrapper::GetUrl, options))
      .SetMethod(
          names::kGetTitleMethod,
          CreateMethodTemplate(isolate, &WebContentsWrapper::GetTitle, options))
      .SetMethod(names::kIsLoadingMethod,
                 CreateMethodTemplate(isolate, &WebContentsWrapper::IsLoading,
                                      options))
      .SetMethod(
          names::kStopMethod,
          CreateMethodTemplate(isolate, &WebContentsWrapper::Stop, options))
      .SetMethod(
          names::kDestroyMethod,
          CreateMethodTemplate(isolate, &WebContentsWrapper::Destroy, options));
}

const char* WebContentsWrapper::GetTypeName() {
  return names::kClassName;
}

void WebContentsWrapper::AddObserver(WebContentsWrapperObserver* observer) {
  observers_.AddObserver(observer);
}

void WebContentsWrapper::RemoveObserver(WebContentsWrapperObserver* observer) {
  observers_.RemoveObserver(observer);
}

template <typename... Args>
bool WebContentsWrapper::Emit(std::string_view name, const Args&... args) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate_, wrapper, name, event, args...);
  return event_object->IsDefaultPrevented();
}

void WebContentsWrapper::LoadUrlFromScript(gin::Arguments* args) {
  std::string url_text;
  if (!args->GetNext(&url_text)) {
    args->ThrowError();
    return;
  }
  v8::Local<v8::Value> options;
  if (!args->GetNext(&options) || !options->IsObject()) {
    args->ThrowError();
    return;
  }
  LoadUrl(GURL(url_text), ScriptDictionary(isolate_, options.As<v8::Object>()));
}

void WebContentsWrapper::LoadUrl(const GURL& url,
                                 const ScriptDictionary& options) {
  if (!url.is_valid() || url.spec().size() > names::kMaxUrlChars) {
    EmitLoadFailure(net::ERR_INVALID_URL, url.spec());
    return;
  }
  if (!web_contents_) {
    return;
  }
  content::NavigationController::LoadURLParams params(url);
  std::string referrer_text;
  v8::Local<v8::Value> referrer;
  if (options.Get(names::kReferrerOption, &referrer_text)) {
    params.referrer.url = GURL(referrer_text).GetAsReferrer();
    params.referrer.policy =
        static_cast<network::mojom::ReferrerPolicy>(kDefaultReferrerPolicy);
  } else if (options.Has(names::kReferrerOption) &&
             options.GetValue(names::kReferrerOption, &referrer)) {
    content::Referrer converted;
    if (ConvertV8ToReferrer(isolate_, referrer, &converted)) {
      params.referrer = converted;
    }
  }
  std::string user_agent;
  if (options.Get(names::kUserAgentOption, &user_agent)) {
    // Takes effect at once, for this and later loads.
    web_contents_->SetUserAgentOverride(user_agent);
  }
  options.Get(names::kExtraHeadersOption, &params.extra_headers);
  if (options.Has(names::kPostDataOption)) {
    // TODO: the upload elements themselves, once loads send bodies.
    v8::Local<v8::Value> post_data;
    if (options.GetValue(names::kPostDataOption, &post_data) &&
        post_data->IsArray()) {
      params.load_type = content::NavigationController::LOAD_TYPE_HTTP_POST;
    }
  }
  std::string base_url;
  if (options.Get(names::kBaseUrlForDataUrlOption, &base_url)) {
    params.base_url_for_data_url = GURL(base_url);
    params.load_type = content::NavigationController::LOAD_TYPE_DATA;
  }
  bool bypass_cache = false;
  if (options.Get(names::kReloadIgnoringCacheOption, &bypass_cache) &&
      bypass_cache) {
    params.reload_type =
        content::NavigationController::ReloadType::BYPASSING_CACHE;
  }
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  params.transition_type = kTypedFromAddressBar;
  params.override_user_agent = content::NavigationController::UA_OVERRIDE_TRUE;
  content::NavigationController* controller = web_contents_->GetController();
  if (!controller) {
    return;
  }
  if (!navigation_allowed_ || controller->in_navigate_to_pending_entry()) {
    EmitLoadFailure(net::ERR_FAILED, url.spec());
    return;
  }
  controller->DiscardNonCommittedEntries();
  controller->LoadURLWithParams(params);
  // TODO: prime the main frame once frames have a renderer.
  (void)weak;
}

bool WebContentsWrapper::EmitNavigationEvent(
    std::string_view name,
    content::NavigationHandle* navigation) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return false;
  }
  const bool main_frame = navigation->IsInMainFrame();
  const auto [process_id, routing_id] =
      FrameIds(navigation->GetRenderFrameHost());
  const bool same_document = navigation->IsSameDocument();
  const std::string& url = navigation->GetURL().spec();
  ScriptDictionary details(isolate_, event);
  details.Set(names::kUrlKey, url);
  details.Set(names::kIsSameDocumentKey, same_document);
  details.Set(names::kIsMainFrameKey, main_frame);
  details.Set(names::kProcessIdKey, process_id);
  details.Set(names::kRoutingIdKey, routing_id);
  // Frame objects come later; until then neither frame is known.
  details.SetValue(names::kFrameKey, v8::Null(isolate_));
  details.SetValue(names::kInitiatorKey, v8::Null(isolate_));
  EmitEventWithArgs(isolate_, wrapper, name, event, url, same_document,
                    main_frame, process_id, routing_id);
  return event_object->IsDefaultPrevented();
}

void WebContentsWrapper::EmitLoadFailure(int error_code,
                                         const std::string& url) {
  Emit(names::kDidFailLoadEvent, error_code,
       net::ErrorToShortString(error_code), url, true);
}

void WebContentsWrapper::EmitGuardedNavigationEvent(
    std::string_view name,
    content::NavigationHandle* navigation) {
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  const bool allowed = navigation_allowed_;
  navigation_allowed_ = false;
  EmitNavigationEvent(name, navigation);
  if (weak) {
    navigation_allowed_ = allowed;
  }
}

void WebContentsWrapper::DidStartLoading() {
  Emit(names::kDidStartLoadingEvent);
}

void WebContentsWrapper::DidStartNavigation(
    content::NavigationHandle* navigation) {
  EmitGuardedNavigationEvent(names::kDidStartNavigationEvent, navigation);
}

void WebContentsWrapper::DidRedirectNavigation(
    content::NavigationHandle* navigation) {
  EmitGuardedNavigationEvent(names::kDidRedirectNavigationEvent, navigation);
}

void WebContentsWrapper::ReadyToCommitNavigation(
    content::NavigationHandle* navigation) {
  // TODO: initial focus for window contents whose window is active.
  EmitGuardedNavigationEvent(names::kReadyToCommitEvent, navigation);
}

void WebContentsWrapper::NavigationEntryCommitted(
    const content::LoadCommittedDetails& details) {
  Emit(names::kEntryCommittedEvent, details.entry->GetURL().spec(),
       details.is_same_document, details.did_replace_entry);
}

void WebContentsWrapper::DidFinishNavigation(
    content::NavigationHandle* navigation) {
  if (!navigation->HasCommitted()) {
    return;
  }
  const bool main_frame = navigation->IsInMainFrame();
  const auto [process_id, routing_id] =
      FrameIds(navigation->GetRenderFrameHost());
  const GURL& url = navigation->GetURL();
  if (navigation->IsErrorPage()) {
    const int error_code = navigation->GetNetErrorCode();
    const std::string description = net::ErrorToShortString(error_code);
    base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
    Emit(names::kDidFailProvisionalLoadEvent, error_code, description,
         url.spec(), main_frame, process_id, routing_id);
    if (!weak || error_code == net::ERR_ABORTED) {
      return;
    }
    EmitProcessWarning(isolate_,
                       std::string(names::kLoadFailedWarningPrefix) +
                           WithoutUserInfo(url) +
                           names::kLoadFailedWarningMiddle + description,
                       names::kLoadFailedWarningType);
    Emit(names::kDidFailLoadEvent, error_code, description, url.spec(),
         main_frame, process_id, routing_id);
    return;
  }
  if (navigation->IsSameDocument()) {
    Emit(names::kDidNavigateInPageEvent, url.spec(), main_frame, process_id,
         routing_id);
    return;
  }
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  const int status = navigation->GetResponseCode();
  const std::string status_text = navigation->GetResponseStatusText();
  Emit(names::kDidFrameNavigateEvent, url.spec(), status, status_text,
       main_frame, process_id, routing_id);
  if (weak && main_frame) {
    Emit(names::kDidNavigateEvent, url.spec(), status, status_text);
  }
}

void WebContentsWrapper::TitleWasSet(content::NavigationEntry* entry) {
  std::u16string title;
  bool explicit_set = true;
  if (!entry) {
    title = web_contents_ ? web_contents_->GetTitle() : std::u16string();
  } else if (entry->GetURL().SchemeIs("file") && entry->GetTitle().empty()) {
    title = base::UTF8ToUTF16(entry->GetURL().ExtractFileName());
    explicit_set = false;
  } else {
    title = entry->GetTitle();
  }
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  for (WebContentsWrapperObserver& observer : observers_) {
    observer.OnPageTitleUpdated(title, explicit_set);
  }
  if (weak) {
    Emit(names::kPageTitleUpdatedEvent, title, explicit_set);
  }
}

void WebContentsWrapper::DOMContentLoaded(content::RenderFrameHost* frame) {
  // TODO: the frame object's own event first, once frames have objects.
  if (!frame->GetParent()) {
    Emit(names::kDomReadyEvent);
  }
}

void WebContentsWrapper::DidUpdateFaviconUrl(
    content::RenderFrameHost* /*frame*/,
    const std::vector<content::FaviconURL>& candidates) {
  std::vector<std::string> urls;
  for (const content::FaviconURL& candidate : candidates) {
    if (candidate.icon_type == content::FaviconURL::IconType::kFavicon &&
        candidate.icon_url.is_valid()) {
      urls.push_back(candidate.icon_url.spec());
    }
  }
  Emit(names::kPageFaviconUpdatedEvent, urls);
}

void WebContentsWrapper::DidFinishLoad(content::RenderFrameHost* frame,
                                       const GURL& /*url*/) {
  const bool main_frame = !frame->GetParent();
  const auto [process_id, routing_id] = FrameIds(frame);
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  Emit(names::kDidFrameFinishLoadEvent, main_frame, process_id, routing_id);
  if (main_frame && weak && web_contents_) {
    Emit(names::kDidFinishLoadEvent);
  }
}

void WebContentsWrapper::DidFailLoad(content::RenderFrameHost* frame,
                                     const GURL& url,
                                     int error_code) {
  // TODO: aborted loads of media documents are not reported.
  const auto [process_id, routing_id] = FrameIds(frame);
  Emit(names::kDidFailLoadEvent, error_code, std::string(), url.spec(),
       !frame->GetParent(), process_id, routing_id);
}

void WebContentsWrapper::DidStopLoading() {
  // TODO: preferred-size mode once render views exist.
  Emit(names::kDidStopLoadingEvent);
}

void WebContentsWrapper::DraggableRegionsChanged(
    const std::vector<content::DraggableRegion>& regions,
    content::WebContents* /*contents*/) {
  // TODO: ignored while the owner window has a standard frame.
  drag_region_ = DraggableRegionsToSkRegion(regions);
}

void WebContentsWrapper::PrimaryMainFrameRenderProcessGone(
    content::TerminationStatus status) {
  v8::HandleScope handle_scope(isolate_);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate_);
  details.SetValue(names::kReasonKey,
                   ConvertTerminationStatusToV8(isolate_, status));
  details.Set(names::kExitCodeKey,
              web_contents_ ? web_contents_->GetCrashedErrorCode() : 0);
  Emit(names::kRenderProcessGoneEvent, details.GetHandle());
}

void WebContentsWrapper::WebContentsDestroyed() {
  web_contents_ = nullptr;
}

std::string WebContentsWrapper::GetUrl() {
  return web_contents_ ? web_contents_->GetLastCommittedURL().spec()
                       : std::string();
}

std::u16string WebContentsWrapper::GetTitle() {
  return web_contents_ ? web_contents_->GetTitle() : std::u16string();
}

bool WebContentsWrapper::IsLoading() {
  return web_contents_ && web_contents_->IsLoading();
}

void WebContentsWrapper::Stop() {
  if (web_contents_) {
    web_contents_->Stop();
  }
}

}  // namespace vireo
