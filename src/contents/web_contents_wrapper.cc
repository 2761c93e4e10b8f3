/*
 * Gives an engine page a script object, turns the engine's notices about the page into script
 * events and carries script calls back to it. A factory makes the wrapper; the constructor links
 * it to the contents as observer and delegate, and for a new page TakeContents adds the helpers
 * and passes ownership to the DevTools host. Most callbacks end in EmitWith, which calls the
 * listeners and reports whether one prevented the default. The wrapper may be gone when an
 * emission returns, so many methods take a weak pointer first and test it afterwards. Teardown
 * goes in steps: the script object is cut off at once, the page goes when no emission is running,
 * and the wrapper is deleted in a later task.
 */
#include "src/contents/web_contents_wrapper.h"

#include <v8-container.h>
#include <v8-exception.h>

#include <optional>
#include <set>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/mime/mime_util.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/page_input.h"
#include "platform/content/public/browser/page_request_answers.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/extensions/extensions_client.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/ui/gfx/font_render_params.h"
#include "platform/win/languages.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/browser_names.h"
#include "src/browser/guest_view_registry.h"
#include "src/browser/navigation_event_throttle.h"
#include "src/browser/permission_helper.h"
#include "src/browser/preload_script_list.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_names.h"
#include "src/contents/context_menu_converters.h"
#include "src/contents/file_chooser_helper.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/front_end_workspace.h"
#include "src/contents/offscreen_render_view.h"
#include "src/contents/page_dialog_service.h"
#include "src/contents/print_manager.h"
#include "src/contents/suggestion_handlers.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_event_args.h"
#include "src/contents/web_contents_id_map.h"
#include "src/contents/window_relay.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/draggable_regions.h"
#include "src/devtools/guest_attach_delegate.h"
#include "src/devtools/web_preferences_holder.h"
#include "src/devtools/web_preferences_names.h"
#include "src/devtools/zoom_controller.h"
#include "src/devtools/zoom_names.h"
#include "src/net/guest_registry_names.h"
#include "src/session/session_wrapper.h"
#include "src/win/preferred_languages.h"

namespace vireo {
namespace names = contents_names;
namespace {

// The text a log line gives for what a script threw: its stack where it
// has one, else the value as text.
std::string DescribeScriptError(v8::Isolate* isolate,
                                v8::Local<v8::Value> error) {
  // Reading the stack can run a script getter that throws; the catch keeps that second error from
  // reaching whoever is reporting the first one.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> stack;
  // A script may throw something that is no error object: a thrown string "x" skips this branch
  // and is logged as x. A stack property that is not a string falls through to the text as well.
  if (error->IsObject() &&
      error.As<v8::Object>()
          ->Get(context, gin::StringToV8(isolate, "stack"))
          .ToLocal(&stack) &&
      stack->IsString()) {
    return gin::V8ToString(isolate, stack);
  }
  v8::Local<v8::String> text;
  // ToDetailString gives a text even for a symbol, for which a plain conversion to string would
  // throw. A value that yields no text is logged as an empty one.
  if (!error->ToDetailString(context).ToLocal(&text)) {
    return std::string();
  }
  return gin::V8ToString(isolate, text);
}

// The browser context a new page lives in: the options' session, else
// the context of the options' partition; the default one without either.
AppBrowserContext* ChooseBrowserContext(v8::Isolate* isolate,
                                        const ScriptDictionary& options) {
  SessionWrapper* session = nullptr;
  // The pointer is tested besides the result, so a session that reads as null falls through to the
  // partition.
  if (options.Get(names::kSessionOption, &session) && session) {
    return session->browser_context();
  }
  std::string partition;
  // An empty name counts as no partition. A name for which no session could be made is treated
  // alike: both end at the default context.
  if (options.Get(names::kPartitionOption, &partition) && !partition.empty()) {
    if (SessionWrapper* made =
            SessionWrapper::ForPartition(isolate, partition, {}).second) {
      return made->browser_context();
    }
  }
  return AppBrowserContext::DefaultWithOptions({});
}

// The kind the options name, else `kind`: only the kinds a script may make.
WebContentsWrapper::Kind ReadKindOption(const ScriptDictionary& options,
                                        WebContentsWrapper::Kind kind) {
  using Kind = WebContentsWrapper::Kind;
  std::string name;
  if (!options.Get(names::kKindOption, &name)) {
    return kind;
  }
  // Only these four names are compared. The existing kind is left out because GetOrCreateFor sets
  // it itself, and the offscreen kind because it follows from the offscreen preference. Another
  // name leaves the caller's kind as it was.
  for (Kind named :
       {Kind::kBackgroundPage, Kind::kWindow, Kind::kPageView, Kind::kGuest}) {
    if (name == ContentsTypeName(static_cast<int32_t>(named))) {
      return named;
    }
  }
  return kind;
}

// The engine's typed transition from the address bar.
constexpr uint32_t kTypedFromAddressBar = 0x2000001;
// The engine's default referrer policy.
constexpr int32_t kDefaultReferrerPolicy = 1;

// The link from an engine contents to its wrapper.
class WrapperLink : public base::SupportsUserData::Data {
 public:
  explicit WrapperLink(WebContentsWrapper* wrapper) : wrapper(wrapper) {}
  // A plain pointer that owns nothing. The wrapper's destructor removes the link while the
  // contents lives on, so that FindFor does not return a deleted wrapper.
  WebContentsWrapper* const wrapper;
};

// Only the address of this constant is used, as the key under which the contents stores the link.
// Its value is not read.
const char kWrapperLinkKey = 0;

// The locale, then each system language that differs from it; an unknown
// locale leaves no empty entry.
std::string AcceptLanguages(const std::string& locale,
                            const std::vector<std::string>& system) {
  // With the locale "de" and the system languages de, en-US and fr the result is "de,en-US,fr": de
  // is taken from the locale and skipped in the loop. An empty locale gives the same text, as de
  // then comes from the loop without a comma before it.
  std::string list = locale;
  for (const std::string& language : system) {
    if (language != locale) {
      if (!list.empty()) {
        list += ',';
      }
      list += language;
    }
  }
  return list;
}

// The renderer preferences that come from the system: accepted languages,
// the font settings and the caret's blink interval.
void ApplySystemRendererPreferences(content::WebContents* contents) {
  // The pointer leads to the preferences the contents itself holds, so the lines below change them
  // in place. The renderer learns of the changes only through the sync at the end, which therefore
  // has to stay last.
  content::RendererPreferences* prefs = contents->GetMutableRendererPrefs();
  AppBrowserProcess* process = AppBrowserProcess::Get();
  // Without a browser process object the locale is empty, and the list holds the system languages
  // alone.
  prefs->accept_languages =
      AcceptLanguages(process ? process->GetApplicationLocale() : std::string(),
                      GetPreferredSystemLanguages());
  const gfx::FontRenderParams& fonts = gfx::GetDefaultFontRenderParams();
  prefs->should_antialias_text = fonts.antialiasing;
  prefs->use_subpixel_positioning = fonts.subpixel_positioning;
  prefs->hinting = fonts.hinting;
  prefs->use_autohinter = fonts.autohinter;
  prefs->use_bitmaps = fonts.use_bitmaps;
  prefs->subpixel_rendering = fonts.subpixel_rendering;
  const UINT blink = GetCaretBlinkTime();
  // Windows reports INFINITE for a caret that does not blink, which the preferences express as an
  // interval of zero. It reports 0 when the call fails, and then the interval stays as it was. A
  // value of 530 is stored as 530 milliseconds.
  if (blink == INFINITE) {
    prefs->caret_blink_interval = base::TimeDelta();
  } else if (blink != 0) {
    prefs->caret_blink_interval = base::Milliseconds(blink);
  }
  contents->SyncRendererPrefs();
}

// (process id, routing id) of `frame`; -1 each without one.
std::pair<int32_t, int32_t> FrameIds(content::RenderFrameHost* frame) {
  if (!frame) {
    return {-1, -1};
  }
  // The two numbers can outlive the frame. Callers take them before an emission and build the
  // event's frame property from them, so no frame pointer is held while script runs.
  return {frame->GetProcess()->GetID(), frame->GetRoutingID()};
}

// (process id, routing id) of the frame that started `navigation`, when it
// still exists; -1 each otherwise.
std::pair<int32_t, int32_t> InitiatorFrameIds(
    content::NavigationHandle* navigation) {
  const std::optional<content::GlobalRenderFrameHostToken>& token =
      navigation->GetInitiatorFrameToken();
  // A navigation that the browser side started, such as one from LoadUrl, carries no initiator
  // token.
  if (!token) {
    return {-1, -1};
  }
  return FrameIds(content::RenderFrameHost::FromFrameToken(token->child_id,
                                                           token->frame_token));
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

// What the opener of a window asked for, kept on the new contents until
// its adoption.
class ChildWindowOpenData : public base::SupportsUserData::Data {
 public:
  explicit ChildWindowOpenData(const content::CreateNewWindowParams& params)
      : params(params) {}
  // A copy, not a reference: WebContentsCreated stores it, and AddNewContents reads it in a later
  // callback.
  const content::CreateNewWindowParams params;
};

// Used by its address like kWrapperLinkKey. The two are separate objects with separate addresses,
// so they do not collide although both hold 0.
const char kChildWindowOpenDataKey = 0;

int32_t NextWrapperId() {
  // The first id is 1, and the counter only goes up, so the id of a destroyed wrapper does not
  // pass to the next one made. It counts without a lock, which requires that wrappers are made on
  // one thread.
  static int32_t next_id = 0;
  return ++next_id;
}

// Live guests, for their embedder's leaving of HTML full screen.
std::set<WebContentsWrapper*>& Guests() {
  // NoDestructor keeps the set alive through process exit, when a late wrapper may still erase
  // itself. The set holds plain pointers: the constructor adds a guest and the destructor takes it
  // out, so an entry never outlasts its wrapper.
  static base::NoDestructor<std::set<WebContentsWrapper*>> guests;
  return *guests;
}

}  // namespace

// gin knows the class by the address of this object, which it keeps in an internal field of each
// script object. DetachScriptObject clears that field to cut the tie.
gin::WrapperInfo WebContentsWrapper::kWrapperInfo = {};

// static
WebContentsWrapper* WebContentsWrapper::FindFor(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  // The cast is valid because only the constructor stores data under this key, and what it stores
  // is a WrapperLink.
  auto* link =
      static_cast<WrapperLink*>(web_contents->GetUserData(&kWrapperLinkKey));
  return link ? link->wrapper : nullptr;
}

// static
WebContentsWrapper::Created WebContentsWrapper::GetOrCreateFor(
    v8::Isolate* isolate,
    content::WebContents* web_contents) {
  // The link is looked up first, so repeated calls for one contents give the same wrapper and the
  // same script object. The caller has to pass a contents: FindFor accepts null, the constructor
  // does not.
  WebContentsWrapper* wrapper = FindFor(web_contents);
  if (!wrapper) {
    // No TakeContents follows here. The wrapper only observes a page that something else owns,
    // front_end_host_ stays null, and destroying the wrapper does not by itself destroy such a
    // page.
    wrapper = new WebContentsWrapper(isolate, web_contents, Kind::kExisting);
  }
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  // A result without an object has no wrapper in it either, so a caller needs to test only one of
  // the two.
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

// static
WebContentsWrapper::Created WebContentsWrapper::CreateWithNewContents(
    v8::Isolate* isolate,
    const ScriptDictionary& web_preferences,
    Kind kind,
    WebContentsWrapper* embedder) {
  // The option outranks the kind the caller passed. The steps below may still turn a window or
  // page view into an offscreen page, or a guest into a window, so the kind is settled only just
  // before the contents is made.
  kind = ReadKindOption(web_preferences, kind);
  // Preferences asking for offscreen rendering (true, or the option's
  // object form) make an offscreen contents of a script-made page.
  v8::Local<v8::Value> offscreen;
  // A guest is not switched: it keeps its kind, and the constructor gives it an offscreen view if
  // its holder asks for one. The test is strict, so values such as 1 or "yes" do not count as
  // true.
  if ((kind == Kind::kWindow || kind == Kind::kPageView) &&
      web_preferences.GetValue(web_preferences_names::kOffscreen, &offscreen) &&
      (offscreen->IsTrue() || offscreen->IsObject())) {
    kind = Kind::kOffscreen;
  }
  // An embedder passed by native code wins; the option is read only when there is none.
  if (!embedder) {
    web_preferences.Get(names::kEmbedderOption, &embedder);
  }
  // A guest shows inside its embedder; without a live one it is a window.
  if (kind == Kind::kGuest && (!embedder || !embedder->web_contents())) {
    // From here on the guest kind implies a live embedder with a page, which is why the embedder
    // is used below without further tests.
    kind = Kind::kWindow;
  }
  std::unique_ptr<content::WebContents> contents =
      content::WebContents::Create(content::WebContents::CreateParams(
          ChooseBrowserContext(isolate, web_preferences)));
  if (!contents) {
    return {};
  }
  // Attaches itself to the contents, which owns it.
  new WebPreferencesHolder(
      contents.get(), web_preferences,
      kind == Kind::kGuest ? embedder->web_contents() : nullptr);
  // Starts as true, so that a missing option leaves the page shown. Only an explicit false hides
  // it, and for a guest or an offscreen page the option is not read.
  bool shown = true;
  if (kind != Kind::kGuest && kind != Kind::kOffscreen &&
      web_preferences.Get(names::kShownOption, &shown) && !shown) {
    contents->WasHidden();
  }
  // The preference holder above has to exist before this line: for a guest the constructor looks
  // it up to decide whether the page renders offscreen.
  auto* wrapper = new WebContentsWrapper(isolate, contents.get(), kind);
  web_preferences.Get(names::kBackgroundThrottlingOption,
                      &wrapper->background_throttling_);
  web_preferences.Get(names::kDevToolsOption, &wrapper->devtools_enabled_);
  if (kind == Kind::kGuest) {
    // Held weakly, because the embedder can be deleted while the guest's wrapper still waits for
    // its own later task. embedder() then reads as null.
    wrapper->embedder_ = embedder->GetWeakPtr();
    base::WeakPtr<WebContentsWrapper> weak = wrapper->GetWeakPtr();
    // The first callback gives up the owning pointer to the guest's page, so that the embedder's
    // page can own it; DestroyContents later gets it back through DetachInnerWebContents. The
    // second tells scripts that the guest is attached. Both hold the guest weakly and do nothing
    // once it is gone.
    wrapper->guest_attach_delegate_ = std::make_unique<GuestAttachDelegate>(
        embedder->web_contents(), contents.get(),
        base::BindRepeating(
            [](base::WeakPtr<WebContentsWrapper> guest)
                -> std::unique_ptr<content::WebContents> {
              // The host is null before TakeContents has run and again after DestroyContents.
              // There is no page to hand over then, and the delegate gets null.
              return guest && guest->front_end_host_
                         ? guest->front_end_host_->HandOverWebContents()
                         : nullptr;
            },
            weak),
        base::BindRepeating(
            [](base::WeakPtr<WebContentsWrapper> guest) {
              if (guest) {
                guest->Emit(zoom_names::kDidAttachEvent);
              }
            },
            weak));
    // The contents gets only a weak pointer; the wrapper keeps the ownership of the delegate.
    contents->SetGuestDelegate(wrapper->guest_attach_delegate_->GetWeakPtr());
  }
  // This empties `contents`, so the lines after it reach the page through web_contents_.
  wrapper->TakeContents(std::move(contents));
  // The page's default zoom factor, applied after each navigation.
  double zoom_factor = 0.0;
  if (web_preferences.Get(guest_registry_names::kZoomFactorOption,
                          &zoom_factor)) {
    // This has to follow TakeContents, which creates the zoom controller that is looked up here.
    ZoomController::FromWebContents(wrapper->web_contents_)
        ->SetDefaultZoomFactor(zoom_factor);
  }
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  // No window keeps a background page: its script object stays until the
  // page is destroyed, even while only the page's own listeners reach it.
  if (kind == Kind::kBackgroundPage) {
    wrapper->ClearWrapperWeakness();
  }
  return {object, wrapper};
}

// static
WebContentsWrapper::Created WebContentsWrapper::CreateForNewContents(
    v8::Isolate* isolate,
    std::unique_ptr<content::WebContents> web_contents,
    Kind kind) {
  if (!web_contents) {
    return {};
  }
  // No preferences are read on this path. For a window that a page opened, WebContentsCreated has
  // already attached a holder to the contents, and AddNewContents has derived the kind from it.
  auto* wrapper = new WebContentsWrapper(isolate, web_contents.get(), kind);
  wrapper->TakeContents(std::move(web_contents));
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

void WebContentsWrapper::AttachOffscreenPopup(OffscreenPopupProxy* proxy) {
  // A page that does not render offscreen has no such view, and the call does nothing.
  if (offscreen_view_) {
    offscreen_view_->AddPopupProxy(proxy);
  }
}

void WebContentsWrapper::TakeContents(
    std::unique_ptr<content::WebContents> contents) {
  // The helpers are attached while `contents` still owns the page and before its main frame is set
  // up. Later code looks them up by contents: the zoom factor in CreateWithNewContents, the
  // suggestions in CloseContents and the permission checks all rely on this.
  ApplySystemRendererPreferences(contents.get());
  SuggestionHandlerRegistry::CreateForWebContents(contents.get());
  PermissionHelper::GetOrCreate(contents.get());
  ZoomController::CreateForWebContents(contents.get());
  PrintManager::CreateForWebContents(contents.get());
  // The client is null where extensions are not set up, and the page then goes without their
  // observer.
  if (extensions::ExtensionsBrowserClient* extensions_client =
          extensions::ExtensionsBrowserClient::Get()) {
    extensions_client->CreateExtensionWebContentsObserver(contents.get());
  }
  // The move in the next statement empties `contents`, while the last line of the method still
  // needs the page.
  content::WebContents* raw = contents.get();
  // The host owns the page from now on, and letting the host go destroys the page. The exception
  // is an attached guest, whose page was handed over to its embedder before.
  front_end_host_ = std::make_unique<DevToolsFrontEndHost>(
      std::move(contents), kind_ == Kind::kGuest);
  // The engine made the main frame before this wrapper observed it.
  SetUpFrame(raw->GetPrimaryMainFrame());
}

void WebContentsWrapper::Destroy() {
  // Script sees a destroyed object as soon as the call returns, whatever
  // the native side still has to do in later tasks.
  DetachScriptObject();
  // Destroying the page now would take it away from the engine callback that is emitting further
  // up the stack. The posted call tries again, and posts itself once more if an emission is still
  // running by then. Repeating the method does no harm to the script object, as DetachScriptObject
  // returns early through its flag.
  if (emission_depth_ > 0) {
    // The engine and this wrapper are still inside the emission.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](base::WeakPtr<WebContentsWrapper> wrapper) {
                         if (wrapper) {
                           wrapper->Destroy();
                         }
                       },
                       weak_factory_.GetWeakPtr()));
    return;
  }
  DestroyContents();
  // The wrapper goes with its contents, in a later task: a native caller up
  // the stack may still hold it. Its script object then reads as destroyed.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<WebContentsWrapper> wrapper) {
                       // Two calls of Destroy can post two of these tasks. The first deletes the
                       // wrapper; the second finds its weak pointer empty and does nothing.
                       if (wrapper) {
                         delete wrapper.get();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

void WebContentsWrapper::DetachScriptObject() {
  // The removal comes before the early return and is repeated by WebContentsDestroyed and by the
  // destructor, so Remove has to accept an id that is already out of the map.
  WebContentsIdMap::Get().Remove(id_);
  if (object_detached_) {
    return;
  }
  // Besides making a second call end early, the flag tells WebContentsDestroyed that a guest's
  // object is already cut off and needs no further Destroy.
  object_detached_ = true;
  // Destroy also runs from posted tasks, where no handle scope is open, so this method brings its
  // own.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    // gin reads this field to turn a script object back into its native one. With null in it,
    // later script calls no longer lead to the wrapper, even though scripts may hold the object
    // for as long as they like.
    wrapper->SetAlignedPointerInInternalField(gin::kWrapperInfoIndex, nullptr);
  }
}

void WebContentsWrapper::DestroyContents() {
  // The offscreen view and the frame subscription are released before the host below lets the page
  // go.
  offscreen_view_.reset();
  frame_subscription_.reset();
  // Observers may drop their last reference while the contents goes.
  std::unique_ptr<DevToolsFrontEndHost> host = std::move(front_end_host_);
  // The front end goes with its page, and no event is heard any more.
  devtools_contents_.Reset();
  // The host sits in a local by now and front_end_host_ is null. Whatever runs while the page is
  // being destroyed, a nested call of this method included, finds no host there and cannot destroy
  // it a second time.
  if (host) {
    host->set_delegate(nullptr);
  }
  // The member is cleared before the call, so that a nested pass through this method does not
  // destroy the front end again.
  if (WebContentsWrapper* front_end = front_end_wrapper_.get()) {
    front_end_wrapper_.reset();
    front_end->Destroy();
  }
  // If the host still owned the page, this destroys it, and the engine calls WebContentsDestroyed,
  // which sets web_contents_ to null. The member is still set below only if something else owns
  // the page.
  host.reset();
  // An attached guest's contents belongs to its embedder, which hands it
  // back to go now.
  if (web_contents_) {
    // DetachInnerWebContents returns the owning pointer, and resetting that temporary destroys the
    // guest's page. A page with no outer contents is left to its owner.
    if (content::WebContents* outer = web_contents_->GetOuterWebContents()) {
      outer->DetachInnerWebContents(web_contents_).reset();
    }
  }
}

void WebContentsWrapper::ClosePage() {
  if (!web_contents_) {
    return;
  }
  // With unload handlers in the page this is only a request: the close goes on once the page has
  // answered, and the page may refuse. Without such handlers the page is closed here, with nothing
  // to ask.
  if (web_contents_->NeedToFireBeforeUnloadOrUnloadEvents()) {
    // The activation has to come before the dispatch, since the engine lets a page ask the user to
    // stay only after the page has been activated.
    PrimeMainFrame();
    web_contents_->DispatchBeforeUnload();
    return;
  }
  CloseContents(web_contents_);
}

void WebContentsWrapper::PrimeMainFrame() {
  // The application's own requests count as the user's: a page may then
  // hold itself open through its before-unload handler.
  if (content::RenderFrameHost* frame =
          web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr) {
    frame->NotifyUserActivation();
  }
}

void WebContentsWrapper::CloseContents(content::WebContents* contents) {
  // Open suggestions are dismissed first, so that none is left when scripts handle the close
  // event.
  if (SuggestionHandlerRegistry* registry =
          SuggestionHandlerRegistry::FromWebContents(contents)) {
    registry->DismissAll();
  }
  // Taken before the event: if the wrapper is gone afterwards, its members, weak_factory_ among
  // them, must not be touched. The result of the event is not used, so a listener cannot stop the
  // close at this point.
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  Emit(names::kCloseEvent);
  if (!weak) {
    return;
  }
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
  // One emitter serves the throttles of all pages and finds the wrapper through the navigation's
  // contents. It has three answers: true if a listener prevented the navigation, false if none
  // did, and no value if the page has no wrapper and nobody was asked.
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
                                       content::WebContents* web_contents,
                                       Kind kind)
    : content::WebContentsObserver(web_contents),
      isolate_(isolate),
      id_(NextWrapperId()),
      web_contents_(web_contents),
      kind_(kind) {
  // After the next lines the wrapper can be found in three ways: by id in the map, by the link
  // that FindFor reads, and as the contents' delegate. The destructor undoes each of them.
  WebContentsIdMap::Get().Add(id_, this);
  web_contents_->SetUserData(&kWrapperLinkKey,
                             std::make_unique<WrapperLink>(this));
  web_contents_->SetDelegate(this);
  if (kind_ == Kind::kGuest) {
    Guests().insert(this);
  }
  // A guest of an offscreen page renders offscreen too.
  WebPreferencesHolder* holder =
      kind_ == Kind::kGuest
          ? WebPreferencesHolder::FromWebContents(web_contents_)
          : nullptr;
  // The holder is looked up only for a guest. For the other kinds an offscreen preference has no
  // effect here by itself: CreateWithNewContents and AddNewContents have to translate it into the
  // offscreen kind first.
  if (kind_ == Kind::kOffscreen || (holder && holder->offscreen())) {
    CreateOffscreenView();
  }
}

WebContentsWrapper::~WebContentsWrapper() {
  // AddThrottlingSource was given a plain pointer to this wrapper, so the window has to drop it
  // before the memory goes.
  if (WindowRelay* window = owner_window_.get()) {
    window->RemoveThrottlingSource(this);
  }
  WebContentsIdMap::Get().Remove(id_);
  Guests().erase(this);
  // Emptied before the page is destroyed, so that callbacks which run meanwhile find no wrapper,
  // and methods still on the stack see that it is gone.
  weak_factory_.InvalidateWeakPtrs();
  // An emission that is still running will not lower the count itself, because its weak pointer is
  // empty now.
  emission_depth_ = 0;
  DestroyContents();
  // The contents is still set only if the page outlives the wrapper, as one found through
  // GetOrCreateFor can. The link and the delegate are cleared only while they are still this
  // wrapper's, since another may have taken their place.
  if (web_contents_ && FindFor(web_contents_) == this) {
    web_contents_->RemoveUserData(&kWrapperLinkKey);
  }
  if (web_contents_ && web_contents_->GetDelegate() == this) {
    web_contents_->SetDelegate(nullptr);
  }
}

void WebContentsWrapper::AttachToHostWindow(base::WeakPtr<WindowRelay> window) {
  // The former window drops the page before the new one gets it, so the page counts for the
  // throttling of one window at a time. An empty `window` only detaches.
  if (WindowRelay* previous = owner_window_.get()) {
    previous->RemoveThrottlingSource(this);
  }
  owner_window_ = std::move(window);
  if (WindowRelay* shown_in = owner_window_.get()) {
    shown_in->AddThrottlingSource(this);
  }
}

gin::ObjectTemplateBuilder WebContentsWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Wrappers are made from the class's instance template, so that they are
  // instances of the class the module exports.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  // GetObjectTemplate returns a template already registered under this key and makes none itself,
  // which is why the result is checked.
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

v8::Local<v8::Value> WebContentsWrapper::GetMainFrame() {
  return ConvertFrameToV8(
      isolate_, web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr);
}

v8::Local<v8::Value> WebContentsWrapper::GetFocusedFrame() {
  return ConvertFrameToV8(
      isolate_, web_contents_ ? web_contents_->GetFocusedFrame() : nullptr);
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

// Emit, EmitWithArgs and EmitNavigationEvent all end here. The script object and a fresh event
// object are handed to `emit`, which calls the listeners, and the result says whether one of them
// prevented the default. False also covers the cases in which nothing was emitted because an
// object could not be had.
template <typename EmitFunction>
bool WebContentsWrapper::EmitWith(std::string_view name, EmitFunction emit) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate_, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return false;
  }
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  // While the count is above 0, Destroy leaves the page alone and tries again later. Emissions
  // nest: if a listener of one event causes another, the count is 2, and both have to return
  // before it is 0 again.
  ++emission_depth_;
  // Whatever `emit` returns is dropped; only the event object decides the result. The count is
  // lowered afterwards only through a live weak pointer, as it is a member of the wrapper.
  emit(isolate_, wrapper, name, event);
  if (weak) {
    --emission_depth_;
  }
  // The event object does not belong to the wrapper, and the local handle keeps it alive, so it
  // can be read even when the wrapper is gone.
  return event_object->IsDefaultPrevented();
}

// The lambda holds the arguments by reference. That works because EmitWith runs it before it
// returns; it must not be stored or posted.
template <typename... Args>
bool WebContentsWrapper::Emit(std::string_view name, const Args&... args) {
  return EmitWith(
      name, [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                std::string_view event_name, v8::Local<v8::Object> event) {
        return EmitPlainArgs(isolate, receiver, event_name, event, args...);
      });
}

bool WebContentsWrapper::EmitWithArgs(
    std::string_view name,
    std::span<const v8::Local<v8::Value>> values) {
  return EmitWithArgs(name, values, {}, {});
}

bool WebContentsWrapper::EmitWithArgs(
    std::string_view name,
    std::span<const v8::Local<v8::Value>> values,
    std::string_view event_key,
    v8::Local<v8::Value> event_value) {
  return EmitWith(
      name, [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                std::string_view event_name, v8::Local<v8::Object> event) {
        // The extra property is put on the event object before the listeners run, so they can read
        // it. An empty key, as the shorter overload passes, means that there is none. A Set that
        // fails is fatal through Check.
        if (!event_key.empty() && !event_value.IsEmpty()) {
          event
              ->Set(isolate->GetCurrentContext(),
                    gin::StringToV8(isolate, event_key), event_value)
              .Check();
        }
        // The emitter expects the event's name first, then the event object, then the values. With
        // two values the call has four arguments.
        std::vector<v8::Local<v8::Value>> args = {
            gin::StringToV8(isolate, event_name), event};
        args.insert(args.end(), values.begin(), values.end());
        return InvokeJsMethod(isolate, receiver, kEmitMethodName,
                              std::span<v8::Local<v8::Value>>(args));
      });
}

bool WebContentsWrapper::SendToPage(gin::Arguments* args) {
  std::string channel;
  // The channel has to be the first argument and readable as a string; otherwise the call throws
  // in script instead of only returning false.
  if (!args->GetNext(&channel)) {
    args->ThrowError();
    return false;
  }
  v8::Local<v8::Array> values = v8::Array::New(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  // PeekNext is empty only past the last argument, so an undefined in the middle or at the end
  // still counts: after the channel, the arguments 1 and undefined give an array of two.
  for (uint32_t i = 0; !args->PeekNext().IsEmpty(); ++i) {
    v8::Local<v8::Value> value;
    args->GetNext(&value);
    if (!values->Set(context, i, value).FromMaybe(false)) {
      return false;
    }
  }
  // Checked first, so that a value that does not clone throws the
  // serialiser's error, as a page's own send of it does.
  blink::CloneableMessage message;
  if (!SerializeForIpc(isolate_, values, &message)) {
    return false;
  }
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  // A page that is gone gives false without a script error, unlike a bad channel or a value that
  // cannot be cloned.
  if (!frame) {
    return false;
  }
  // Over the main frame's own channel, as its frame object sends: the
  // message waits there until the renderer frame exists, in order with
  // the frame object's own sends.
  FrameWrapper* main_frame =
      FrameWrapper::GetOrCreateFor(isolate_, frame).second;
  return main_frame &&
         main_frame->SendToRenderer(false, channel, std::move(message));
}

v8::Local<v8::Value> WebContentsWrapper::GetPreloadScripts() {
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::Local<v8::Array> scripts = v8::Array::New(isolate_);
  if (!web_contents_) {
    return scripts;
  }
  uint32_t count = 0;
  // An empty `error` leaves the error key off the entry, which marks a script that can be loaded.
  // `count` is both the number of entries so far and the index of the next one, so the array has
  // no holes.
  auto add = [&](const base::FilePath& path, v8::Local<v8::Value> error) {
    v8::Local<v8::Object> entry = v8::Object::New(isolate_);
    entry
        ->Set(context, gin::StringToV8(isolate_, names::kPreloadPathKey),
              gin::ConvertToV8(isolate_, path.AsUTF8Unsafe()))
        .FromMaybe(false);
    if (!error.IsEmpty()) {
      entry
          ->Set(context, gin::StringToV8(isolate_, names::kPreloadErrorKey),
                error)
          .FromMaybe(false);
    }
    scripts->Set(context, count++, entry).FromMaybe(false);
  };
  // The session's scripts come first: they set up what every page of the
  // session shares, before the page's own preload builds on it.
  if (PreloadScriptList* list = PreloadScriptList::FromBrowserContext(
          web_contents_->GetBrowserContext())) {
    for (const PreloadScript& script : list->scripts()) {
      if (script.type == PreloadScriptType::kFrame) {
        add(script.file_path, {});
      }
    }
  }
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(web_contents_);
  // At most one entry comes from the page's own preferences, the last in the list. A relative path
  // is listed with an error beside it and not dropped, so that whoever reads the list can tell why
  // the script is not usable.
  if (holder && holder->preload_path()) {
    add(*holder->preload_path(), {});
  } else if (holder && holder->relative_preload_path()) {
    add(*holder->relative_preload_path(),
        v8::Exception::Error(gin::StringToV8(
            isolate_, web_preferences_names::kRelativePreloadMessage)));
  }
  return scripts;
}

void WebContentsWrapper::ReportPreloadError(const std::string& path,
                                            v8::Local<v8::Value> error) {
  // The log needs text, so the error is described for it. Listeners get the thrown value itself
  // and can inspect it.
  LOG(ERROR) << names::kPreloadErrorLog << path << ": "
             << DescribeScriptError(isolate_, error);
  Emit(names::kPreloadErrorEvent, path, error);
}

void WebContentsWrapper::LoadUrl(const GURL& url,
                                 const ScriptDictionary& options) {
  // A URL that is invalid or too long is reported through the failure event even when the page is
  // gone. An acceptable URL without a page ends silently just below.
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
  // The referrer may be a text, which gets the default policy, or an object, which brings its own.
  // A value that converts to neither leaves the load without a referrer and does not stop it.
  if (options.Get(names::kReferrerOption, &referrer_text)) {
    // GetAsReferrer drops user name, password and fragment, so that they are not sent to the other
    // site.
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
  // Post data counts only as an array; any other value leaves an ordinary load.
  if (options.Has(names::kPostDataOption)) {
    v8::Local<v8::Value> post_data;
    if (options.GetValue(names::kPostDataOption, &post_data) &&
        post_data->IsArray()) {
      params.load_type = content::NavigationController::LOAD_TYPE_HTTP_POST;
      ConvertV8ToRequestBody(isolate_, post_data, &params.post_body);
    }
  }
  std::string base_url;
  // Both this option and the post data write the load type. This write comes later, so a load that
  // is given both goes out as a data load.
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
  // Taken before the load starts, because LoadURLWithParams can bring navigation events to scripts
  // before it returns.
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  params.transition_type = kTypedFromAddressBar;
  // With this setting the load uses the text last given to SetUserAgentOverride, whether by this
  // call or by an earlier one.
  params.override_user_agent = content::NavigationController::UA_OVERRIDE_TRUE;
  content::NavigationController* controller = web_contents_->GetController();
  if (!controller) {
    return;
  }
  // navigation_allowed_ is false while a guarded navigation event runs. A listener that calls
  // LoadUrl from such an event gets ERR_FAILED and does not start a second load inside the
  // engine's handling of the first. The controller's own flag covers the time in which it is
  // starting a pending entry.
  if (!navigation_allowed_ || controller->in_navigate_to_pending_entry()) {
    EmitLoadFailure(net::ERR_FAILED, url.spec());
    return;
  }
  // Entries of loads that have not committed are dropped first, so that the new load does not
  // stand beside one that is still pending.
  controller->DiscardNonCommittedEntries();
  controller->LoadURLWithParams(params);
  if (weak && web_contents_) {
    PrimeMainFrame();
  }
}

bool WebContentsWrapper::EmitNavigationEvent(
    std::string_view name,
    content::NavigationHandle* navigation) {
  // Everything the event needs is read from the navigation before script runs, and the URL is
  // copied, so the handle is not used once listeners may have changed something.
  const bool main_frame = navigation->IsInMainFrame();
  const auto [process_id, routing_id] =
      FrameIds(navigation->GetRenderFrameHost());
  const bool same_document = navigation->IsSameDocument();
  const GURL url = navigation->GetURL();
  const auto [initiator_process_id, initiator_routing_id] =
      InitiatorFrameIds(navigation);
  return EmitWith(
      name, [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                std::string_view event_name, v8::Local<v8::Object> event) {
        // The same facts go out twice, as properties of the event object and as separate arguments
        // after it, so listeners of either style can read them.
        ScriptDictionary details(isolate, event);
        details.Set(names::kUrlKey, url.spec());
        details.Set(names::kIsSameDocumentKey, same_document);
        details.Set(names::kIsMainFrameKey, main_frame);
        details.Set(names::kProcessIdKey, process_id);
        details.Set(names::kRoutingIdKey, routing_id);
        SetLazyFrameProperty(isolate, event, names::kFrameKey, process_id,
                             routing_id);
        SetLazyFrameProperty(isolate, event, names::kInitiatorKey,
                             initiator_process_id, initiator_routing_id);
        return EmitNavigationEventArgs(isolate, receiver, event_name, event,
                                       url, same_document, main_frame,
                                       process_id, routing_id);
      });
}

void WebContentsWrapper::EmitLoadFailure(int error_code,
                                         const std::string& url) {
  // The last argument says that the main frame failed, which is the frame LoadUrl loads. No
  // process and routing ids follow, since the load was refused before any frame took part.
  Emit(names::kDidFailLoadEvent, error_code,
       net::ErrorToShortString(error_code), url, true);
}

void WebContentsWrapper::EmitGuardedNavigationEvent(
    std::string_view name,
    content::NavigationHandle* navigation) {
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  // The former value is kept and put back, instead of plain true. If a guarded event occurs inside
  // another, the inner one finds false and restores false, and navigation opens again only when
  // the outer one is done.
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
  EmitGuardedNavigationEvent(names::kReadyToCommitEvent, navigation);
  // A page committing in the active window's main frame takes the focus.
  if (web_contents_ && owner_window() && owner_window()->IsActive() &&
      navigation->IsInMainFrame() && kind_ == Kind::kWindow) {
    web_contents_->SetInitialFocus();
  }
}

void WebContentsWrapper::NavigationEntryCommitted(
    const content::LoadCommittedDetails& details) {
  Emit(names::kEntryCommittedEvent, details.entry->GetURL().spec(),
       details.is_same_document, details.did_replace_entry);
}

void WebContentsWrapper::DidFinishNavigation(
    content::NavigationHandle* navigation) {
  // A navigation can end without a commit, for example when it becomes a download or the server
  // answers 204. The page stays as it was then, and no event goes out from here.
  if (!navigation->HasCommitted()) {
    return;
  }
  const bool main_frame = navigation->IsInMainFrame();
  const auto [process_id, routing_id] =
      FrameIds(navigation->GetRenderFrameHost());
  const GURL& url = navigation->GetURL();
  // A failed load commits an error page, so it arrives here as a committed navigation. Scripts
  // first hear of the provisional failure and then, unless the load was aborted, of the failure in
  // general, with the same arguments.
  if (navigation->IsErrorPage()) {
    const int error_code = navigation->GetNetErrorCode();
    const std::string description = net::ErrorToShortString(error_code);
    base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
    Emit(names::kDidFailProvisionalLoadEvent, error_code, description,
         url.spec(), main_frame, process_id, routing_id);
    // ERR_ABORTED stands for a load that was stopped or replaced and not for a broken one, so it
    // gets neither the warning nor the second event.
    if (!weak || error_code == net::ERR_ABORTED) {
      return;
    }
    // The warning leaves out the user name and password, as it may end up in a log. The two events
    // carry the URL whole.
    EmitProcessWarning(isolate_,
                       std::string(names::kLoadFailedWarningPrefix) +
                           WithoutUserInfo(url) +
                           names::kLoadFailedWarningMiddle + description,
                       names::kLoadFailedWarningType);
    Emit(names::kDidFailLoadEvent, error_code, description, url.spec(),
         main_frame, process_id, routing_id);
    return;
  }
  // A same-document navigation, such as a change of the fragment, fetches nothing, so its event
  // has no status to report.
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
  // A subframe is done after the first event; the second is for the main frame alone and therefore
  // needs no frame arguments.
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
    // An untitled file is shown under its name: a file URL that ends in /docs/readme.txt gives
    // readme.txt. The false flag tells listeners that the page did not set this title itself.
    title = base::UTF8ToUTF16(entry->GetURL().ExtractFileName());
    explicit_set = false;
  } else {
    title = entry->GetTitle();
  }
  // Native observers hear the title before scripts do, and the event goes out only if the wrapper
  // is still there after them.
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  for (WebContentsWrapperObserver& observer : observers_) {
    observer.OnPageTitleUpdated(title, explicit_set);
  }
  if (weak) {
    Emit(names::kPageTitleUpdatedEvent, title, explicit_set);
  }
}

void WebContentsWrapper::DOMContentLoaded(content::RenderFrameHost* frame) {
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  // Read before the frame object emits, because script runs there and `frame` is not used again
  // afterwards.
  const bool main_frame = !frame->GetParent();
  // The frame object hears it first.
  if (FrameWrapper* frame_object = FrameWrapper::FindByToken(frame)) {
    frame_object->EmitDomReady();
  }
  if (main_frame && weak) {
    Emit(names::kDomReadyEvent);
  }
}

void WebContentsWrapper::DidUpdateFaviconUrl(
    content::RenderFrameHost* /*frame*/,
    const std::vector<content::FaviconURL>& candidates) {
  // Each favicon once, sorted by its text.
  std::set<std::string> urls;
  // Other icon types, such as touch icons, and invalid URLs are left out. The event goes out even
  // if nothing remains, with an empty list.
  for (const content::FaviconURL& candidate : candidates) {
    if (candidate.icon_type == content::FaviconURL::IconType::kFavicon &&
        candidate.icon_url.is_valid()) {
      urls.insert(candidate.icon_url.spec());
    }
  }
  EmitWith(names::kPageFaviconUpdatedEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             return EmitUrlListArgs(isolate, receiver, name, event, urls);
           });
}

void WebContentsWrapper::DidFinishLoad(content::RenderFrameHost* frame,
                                       const GURL& /*url*/) {
  const bool main_frame = !frame->GetParent();
  // The ids and the main-frame flag are taken before the first event, so the second one does not
  // depend on a frame that a listener may have removed.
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
  // A media document stops its own load once the player has what it
  // needs; that abort is no failure of the page.
  if (error_code == net::ERR_ABORTED && web_contents_ &&
      blink::IsSupportedMediaMimeType(web_contents_->GetContentsMimeType())) {
    return;
  }
  const auto [process_id, routing_id] = FrameIds(frame);
  // EmitLoadFailure and DidFinishNavigation send this event too and fill in the error's name. Here
  // the description is empty, and a listener has to go by the code.
  Emit(names::kDidFailLoadEvent, error_code, std::string(), url.spec(),
       !frame->GetParent(), process_id, routing_id);
}

void WebContentsWrapper::DidStopLoading() {
  WebPreferencesHolder* preferences =
      web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                    : nullptr;
  // The mode is switched on when loading stops and before the event, so listeners already find it
  // in effect.
  if (preferences && preferences->preferred_size_mode()) {
    content::EnablePreferredSizeMode(web_contents_);
  }
  Emit(names::kDidStopLoadingEvent);
}

namespace {
// One flag for the whole process: any value but 0 hides the drag regions of all pages.
int32_t g_draggable_regions_suppressed = 0;
}  // namespace

void SetDraggableRegionsSuppressed(int32_t suppressed) {
  g_draggable_regions_suppressed = suppressed;
}

// Null means either that regions are suppressed or that the page has reported none. The stored
// region is kept while suppressed and is returned again when the flag goes back to 0. The wrapper
// owns it and replaces it with the page's next report, so callers must not keep the pointer.
const SkRegion* WebContentsWrapper::GetDragRegion() const {
  return g_draggable_regions_suppressed ? nullptr : drag_region_.get();
}

void WebContentsWrapper::DraggableRegionsChanged(
    const std::vector<content::DraggableRegion>& regions,
    content::WebContents* /*contents*/) {
  // TODO: ignored while the owner window has a standard frame.
  drag_region_ = DraggableRegionsToSkRegion(regions);
}

void WebContentsWrapper::PrimaryMainFrameRenderProcessGone(
    content::TerminationStatus status) {
  // The details are built before Emit opens its own handle scope, so one is needed here as well.
  v8::HandleScope handle_scope(isolate_);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate_);
  details.SetValue(names::kReasonKey,
                   ConvertTerminationStatusToV8(isolate_, status));
  details.Set(names::kExitCodeKey,
              web_contents_ ? web_contents_->GetCrashedErrorCode() : 0);
  Emit(names::kRenderProcessGoneEvent, details.GetHandle());
}

void WebContentsWrapper::WebContentsDestroyed() {
  // The contents' frames go with it.
  if (web_contents_) {
    for (content::RenderFrameHost* host : web_contents_->GetAllFrameHosts()) {
      if (FrameWrapper* frame = FrameWrapper::FindByToken(host)) {
        frame->Destroyed();
      }
      // A frame keeps its tree node id when it changes hosts, so the id can find a frame object
      // that the host's token misses.
      if (FrameWrapper* frame =
              FrameWrapper::FindByTreeNodeId(host->GetFrameTreeNodeId())) {
        frame->Destroyed();
      }
    }
  }
  // Methods called after this see a wrapper without a page, which is why so many of them test the
  // pointer. It also tells DestroyContents that there is no contents left to detach.
  web_contents_ = nullptr;
  // The module's lookups find only wrappers of live contents.
  WebContentsIdMap::Get().Remove(id_);
  // An attached guest went with its embedder's page: so does its object,
  // once the engine's notice is over.
  if (kind_ == Kind::kGuest && attached_ && !object_detached_) {
    // The detached flag is part of the test because Destroy sets it: a guest that is already being
    // destroyed needs no second call. The task holds the wrapper weakly, as it may be deleted
    // before the task runs.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](base::WeakPtr<WebContentsWrapper> wrapper) {
                         if (wrapper) {
                           wrapper->Destroy();
                         }
                       },
                       weak_factory_.GetWeakPtr()));
  }
}

void WebContentsWrapper::RenderFrameDeleted(content::RenderFrameHost* frame) {
  FrameWrapper* frame_object = FrameWrapper::FindByToken(frame);
  // Only the object's own host counts, not one it has left.
  if (frame_object &&
      frame_object->global_token() == frame->GetGlobalFrameToken()) {
    frame_object->NoteRenderFrameGone();
  }
}

void WebContentsWrapper::RenderFrameHostChanged(
    content::RenderFrameHost* /*old_frame*/,
    content::RenderFrameHost* new_frame) {
  if (!new_frame) {
    return;
  }
  // The new host has a token of its own, so the frame object is found by the tree node id, which
  // stays the same when a navigation moves the frame to another host. FollowNewHost then ties the
  // object to that host.
  if (FrameWrapper* frame_object =
          FrameWrapper::FindByTreeNodeId(new_frame->GetFrameTreeNodeId())) {
    frame_object->FollowNewHost(new_frame);
  }
}

void WebContentsWrapper::FrameDeleted(int frame_tree_node_id) {
  if (FrameWrapper* frame_object =
          FrameWrapper::FindByTreeNodeId(frame_tree_node_id)) {
    frame_object->Destroyed();
  }
}

void WebContentsWrapper::RenderFrameCreated(content::RenderFrameHost* frame) {
  const auto [process_id, routing_id] = FrameIds(frame);
  // A host the engine gives no widget still binds its frame object.
  if (!frame->GetView()) {
    if (FrameWrapper* frame_object = FrameWrapper::FindByToken(frame)) {
      frame_object->ConnectRendererChannel();
    }
  }
  SetUpFrame(frame);
  // Only a frame that shows its page now is announced.
  if (!frame->IsRenderFrameLive() || !frame->IsActive()) {
    // Hosts made ahead for a pending navigation are not active yet. They have been set up by now
    // and leave without an event.
    return;
  }
  EmitWith(names::kFrameCreatedEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
             SetLazyFrameProperty(isolate, details.GetHandle(),
                                  names::kFrameKey, process_id, routing_id);
             return EmitPlainArgs(isolate, receiver, name, event,
                                  details.GetHandle());
           });
}

void WebContentsWrapper::RenderViewDeleted(int render_process_id,
                                           bool is_current) {
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  Emit(names::kRenderViewDeletedEvent, render_process_id);
  if (weak && is_current) {
    Emit(names::kCurrentRenderViewDeletedEvent, render_process_id);
  }
}

void WebContentsWrapper::DidChangeThemeColor() {
  // A color value of 0 is a color too, so a missing one travels as an empty optional and then as a
  // null pointer, not as 0.
  const std::optional<uint32_t> color =
      web_contents_ ? web_contents_->GetThemeColor() : std::nullopt;
  EmitWith(names::kThemeColorEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             return EmitThemeColorArgs(isolate, receiver, name, event,
                                       color ? &*color : nullptr);
           });
}

void WebContentsWrapper::OnDidAddMessageToConsole(
    content::RenderFrameHost* frame,
    int32_t level,
    const std::u16string& message,
    int32_t line,
    const std::u16string& source) {
  // Only levels 0 to 3 reach the conversion below; a message with another level is dropped without
  // an event.
  if (level < 0 || level > 3) {
    return;
  }
  const auto [process_id, routing_id] = FrameIds(frame);
  EmitWith(names::kConsoleMessageEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             ScriptDictionary details(isolate, event);
             SetLazyFrameProperty(isolate, event, names::kFrameKey, process_id,
                                  routing_id);
             // The level goes out in two forms, converted here and as the plain number under a
             // second key below.
             details.SetValue(names::kConsoleLevelKey,
                              ConvertWebContentsEnumToV8(isolate, &level));
             details.Set(names::kConsoleMessageKey, message);
             details.Set(names::kConsoleLineKey, line);
             details.Set(names::kConsoleSourceKey, source);
             details.Set(names::kConsoleLevelNumberKey, level);
             return EmitPlainArgs(isolate, receiver, name, event);
           });
}

void WebContentsWrapper::MediaStartedPlaying() {
  Emit(names::kMediaStartedEvent);
}

void WebContentsWrapper::MediaStoppedPlaying() {
  Emit(names::kMediaPausedEvent);
}

void WebContentsWrapper::OnWebContentsFocused() {
  Emit(names::kFocusEvent);
}

void WebContentsWrapper::OnWebContentsLostFocus() {
  Emit(names::kBlurEvent);
}

bool WebContentsWrapper::IsWebContentsCreationOverridden(
    content::RenderFrameHost* /*opener*/,
    const content::CreateNewWindowParams& params) {
  // A listener that prevents the event makes this true, and the engine then does not create the
  // window. Otherwise it goes on, and WebContentsCreated and AddNewContents are called for the new
  // contents.
  return EmitWith(names::kCreationOverrideEvent,
                  [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                      std::string_view name, v8::Local<v8::Object> event) {
                    return EmitCreationOverrideArgs(
                        isolate, receiver, name, event, params.target_url,
                        params.frame_name, params.raw_features,
                        params.disposition, params.referrer, params.body);
                  });
}

void WebContentsWrapper::WebContentsCreated(
    content::WebContents* /*source*/,
    int /*opener_process_id*/,
    int /*opener_frame_id*/,
    const content::CreateNewWindowParams& params,
    content::WebContents* new_contents) {
  // Data that is already there stays, so the first parameters win. AddNewContents reads them to
  // fill its event.
  if (!new_contents->GetUserData(&kChildWindowOpenDataKey)) {
    new_contents->SetUserData(&kChildWindowOpenDataKey,
                              std::make_unique<ChildWindowOpenData>(params));
  }
  // Each pending preference object serves one window.
  v8::HandleScope handle_scope(isolate_);
  ScriptDictionary preferences =
      pending_child_preferences_.IsEmpty()
          ? ScriptDictionary::CreateEmpty(isolate_)
          : ScriptDictionary(isolate_,
                             pending_child_preferences_.Get(isolate_));
  pending_child_preferences_.Reset();
  // The holder has to be attached at this point, because AddNewContents reads the offscreen
  // preference from it to choose the kind of the new wrapper.
  auto* holder = new WebPreferencesHolder(new_contents, preferences);
  // A window that paints offscreen paints as its opener does.
  holder->set_opener_shared_texture(offscreen_view_ &&
                                    offscreen_view_->use_shared_texture());
}

void WebContentsWrapper::SetPendingChildWindowPreferences(
    const ScriptDictionary& preferences) {
  // Kept until the next WebContentsCreated, which uses it up. A second call before that replaces
  // the first object.
  pending_child_preferences_.Reset(isolate_, preferences.GetHandle());
}

// The page's answer to a before-unload, such as the one ClosePage dispatches, arrives here. The
// decision goes back through `proceed_to_unload`, which belongs to the caller and not to the
// wrapper, so it can be written after the emission.
void WebContentsWrapper::BeforeUnloadFired(content::WebContents* /*source*/,
                                           bool proceed,
                                           bool* proceed_to_unload) {
  // A listener may hold back an unload the page agreed to; a page that
  // refused stays either way.
  const bool prevented = Emit(names::kBeforeUnloadResultEvent, proceed);
  *proceed_to_unload = proceed && !prevented;
}

content::WebContents* WebContentsWrapper::AddNewContents(
    content::WebContents* /*source*/,
    std::unique_ptr<content::WebContents> new_contents,
    const GURL& /*target_url*/,
    int32_t disposition,
    const gfx::Rect& bounds,
    bool user_gesture,
    bool* /*was_blocked*/) {
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(new_contents.get());
  const Kind kind =
      holder && holder->offscreen() ? Kind::kOffscreen : Kind::kWindow;
  auto* data = static_cast<ChildWindowOpenData*>(
      new_contents->GetUserData(&kChildWindowOpenDataKey));
  // Copied out, because `data` belongs to the new contents, which is moved away below and may be
  // destroyed by a listener. Without stored data the event carries default parameters.
  const content::CreateNewWindowParams params =
      data ? data->params : content::CreateNewWindowParams();
  // The page lays out at the size it asked for from its first script on,
  // before any window shows it.
  if (!bounds.IsEmpty()) {
    new_contents->SetViewportSize(bounds.size());
  }
  v8::HandleScope handle_scope(isolate_);
  auto [object, wrapper] =
      CreateForNewContents(isolate_, std::move(new_contents), kind);
  if (!wrapper) {
    return nullptr;
  }
  // Script gets hold of the new page during the event and may end it there, so the new wrapper is
  // held weakly until the result is known.
  base::WeakPtr<WebContentsWrapper> created = wrapper->GetWeakPtr();
  NewContentsEventArgs args;
  args.contents = object;
  args.disposition = disposition;
  args.user_gesture = user_gesture;
  args.bounds = bounds;
  args.url = params.target_url;
  args.frame_name = params.frame_name;
  args.referrer = params.referrer;
  args.raw_features = params.raw_features;
  args.body = params.body;
  const bool prevented = EmitWith(
      names::kDidCreateWindowEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
          std::string_view name, v8::Local<v8::Object> event) {
        return EmitNewContentsArgs(isolate, receiver, name, event, args);
      });
  // Preventing the event refuses the window, and the page made for it is destroyed again.
  if (prevented && created) {
    created->Destroy();
  }
  return nullptr;
}

content::WebContents* WebContentsWrapper::OpenURLFromTab(
    content::WebContents* source,
    const content::OpenURLParams& params) {
  // A URL for the current tab is loaded directly into `source`, which is then returned as the page
  // that shows it. The other dispositions are only announced to scripts, and null says that
  // nothing was opened here.
  if (params.disposition == content::kCurrentTab) {
    if (!web_contents_ || !source || !source->GetController()) {
      return nullptr;
    }
    content::NavigationController::LoadURLParams load(params.url);
    load.referrer = params.referrer;
    load.transition_type = params.transition;
    load.extra_headers = params.extra_headers;
    load.is_renderer_initiated = params.is_renderer_initiated;
    source->GetController()->LoadURLWithParams(load);
    return source;
  }
  EmitWith(names::kOpenWindowEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             return EmitNewWindowArgs(isolate, receiver, name, event,
                                      params.url, std::string(),
                                      params.disposition, std::string(),
                                      params.referrer, params.post_data);
           });
  return nullptr;
}

content::KeyboardEventProcessingResult
WebContentsWrapper::PreHandleKeyboardEvent(
    content::WebContents* /*source*/,
    const input::NativeWebKeyboardEvent& event) {
  using Result = content::KeyboardEventProcessingResult;
  // The escape key first leaves the page's full screen.
  constexpr int32_t kEscapeKeyCode = 0x1B;
  // This applies only while the page is in full screen through its own request and has a window.
  // Handled keeps the key from both the page and the listeners, so neither can block the way out.
  if (html_full_screen_ && owner_window_ &&
      exclusive_access_manager_.tab_fullscreen_contents() &&
      event.GetType() == blink::WebInputEvent::kRawKeyDown &&
      event.windows_key_code == kEscapeKeyCode) {
    ExitFullscreenModeForTab(web_contents_);
    return Result::kHandled;
  }
  // Character events pass without a script event. One key press produces a raw key-down and often
  // a character event, and listeners hear of it only once.
  if (event.GetType() != blink::WebInputEvent::kRawKeyDown &&
      event.GetType() != blink::WebInputEvent::kKeyUp) {
    return Result::kNotHandled;
  }
  // Listeners see a raw key-down as a key-down.
  input::NativeWebKeyboardEvent reported = event;
  if (reported.GetType() == blink::WebInputEvent::kRawKeyDown) {
    reported.SetType(blink::WebInputEvent::kKeyDown);
  }
  const bool prevented = EmitWith(
      names::kBeforeInputEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
          std::string_view name, v8::Local<v8::Object> event_object) {
        return EmitPlainArgs(isolate, receiver, name, event_object,
                             ConvertNativeKeyboardEventToV8(isolate, reported));
      });
  // A prevented event counts as handled, and the engine does not pass the key on to the page.
  return prevented ? Result::kHandled : Result::kNotHandled;
}

bool WebContentsWrapper::HandleKeyboardEvent(
    content::WebContents* source,
    const input::NativeWebKeyboardEvent& event) {
  // The outermost page's window takes what the page left.
  WebContentsWrapper* outermost = this;
  // Climbs from guest to embedder, also through guests inside guests. embedder() is null once an
  // embedder is gone, and the climb then ends at that guest, with whatever window it has itself.
  while (outermost->kind_ == Kind::kGuest && outermost->embedder()) {
    outermost = outermost->embedder();
  }
  WindowRelay* window = outermost->owner_window();
  if (!window) {
    return false;
  }
  // A page whose preferences ignore menu shortcuts keeps its keys from
  // the window.
  WebPreferencesHolder* holder =
      web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                    : nullptr;
  if (!holder || !holder->ignores_menu_shortcuts()) {
    window->HandleKeyboardEvent(source, event);
  }
  // This is true even if the key was kept from the window; false is returned only for a page
  // without a window.
  return true;
}

bool WebContentsWrapper::PreHandleMouseEvent(
    content::WebContents* /*source*/,
    const blink::WebMouseEvent& event) {
  return EmitWith(
      names::kBeforeMouseEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
          std::string_view name, v8::Local<v8::Object> event_object) {
        return EmitPlainArgs(isolate, receiver, name, event_object,
                             ConvertMouseEventToV8(isolate, event));
      });
}

void WebContentsWrapper::ContentsZoomChange(bool zoom_in) {
  Emit(names::kZoomChangedEvent,
       std::string(zoom_in ? names::kZoomInText : names::kZoomOutText));
}

void WebContentsWrapper::FindReply(content::WebContents* /*source*/,
                                   int request_id,
                                   int number_of_matches,
                                   const gfx::Rect& selection_rect,
                                   int active_match_ordinal,
                                   bool final_update) {
  // Only the last report of a find reaches scripts.
  if (!final_update) {
    return;
  }
  EmitWith(names::kFoundInPageEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
             result.Set(names::kRequestIdKey, request_id);
             result.Set(names::kMatchesKey, number_of_matches);
             result.SetValue(names::kSelectionAreaKey,
                             ConvertRectToV8(isolate, selection_rect));
             result.Set(names::kActiveMatchOrdinalKey, active_match_ordinal);
             result.Set(names::kFinalUpdateKey, true);
             return EmitPlainArgs(isolate, receiver, name, event,
                                  result.GetHandle());
           });
}

bool WebContentsWrapper::HandleContextMenu(
    content::RenderFrameHost* /*frame*/,
    const content::ContextMenuParams& params) {
  EmitWith(names::kContextMenuEvent,
           [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
               std::string_view name, v8::Local<v8::Object> event) {
             return EmitPlainArgs(
                 isolate, receiver, name, event,
                 ConvertContextMenuParamsToV8(isolate, params));
           });
  // True tells the engine that the menu is taken care of, whether or not a listener shows one.
  return true;
}

void WebContentsWrapper::RequestPointerLock(content::WebContents* contents,
                                            bool user_gesture,
                                            bool last_unlocked_by_target) {
  PermissionHelper* helper = PermissionHelper::GetOrCreate(web_contents_);
  if (!helper) {
    return;
  }
  helper->RequestPointerLock(
      user_gesture, last_unlocked_by_target,
      base::BindOnce(
          [](base::WeakPtr<WebContentsWrapper> wrapper,
             content::WebContents* contents, bool granted) {
            // The answer may come long after the request, when the plain pointer `contents` could
            // be stale. It is therefore compared with the wrapper's present contents before it is
            // used; WebContentsDestroyed sets that to null, so a page that is gone does not match.
            if (!wrapper || wrapper->web_contents() != contents) {
              return;
            }
            // The engine's pointer-lock results: 0 success, 4 refused.
            if (granted) {
              // The lock is recorded before the engine hears the answer, so the state is already
              // in place when the page reacts.
              wrapper->exclusive_access_manager_.LockPointer(contents);
            }
            contents->GotResponseToPointerLockRequest(granted ? 0 : 4);
            content::PageRequestAnswers::Decided(
                contents, content::PageRequestAnswers::Kind::kPointerLock,
                granted);
          },
          weak_factory_.GetWeakPtr(), contents));
}

void WebContentsWrapper::RequestKeyboardLock(content::WebContents* contents,
                                             bool escape_key_locked) {
  PermissionHelper* helper = PermissionHelper::GetOrCreate(web_contents_);
  if (!helper) {
    return;
  }
  helper->RequestKeyboardLock(
      escape_key_locked,
      base::BindOnce(
          [](base::WeakPtr<WebContentsWrapper> wrapper,
             content::WebContents* contents, bool escape_key_locked,
             bool granted) {
            // As with the pointer lock, a late answer for a page that is gone is dropped before
            // `contents` is touched.
            if (!wrapper || wrapper->web_contents() != contents) {
              return;
            }
            if (granted) {
              wrapper->exclusive_access_manager_.LockKeyboard(
                  contents, escape_key_locked);
            }
            contents->GotResponseToKeyboardLockRequest(granted);
            content::PageRequestAnswers::Decided(
                contents, content::PageRequestAnswers::Kind::kKeyboardLock,
                granted);
          },
          weak_factory_.GetWeakPtr(), contents, escape_key_locked));
}

void WebContentsWrapper::SetContentsBounds(content::WebContents* /*source*/,
                                           const gfx::Rect& bounds) {
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  // Scripts hear of the wish first and can refuse it. The native observers get the bounds only if
  // no listener prevented the event and the wrapper still exists.
  const bool prevented =
      EmitWith(names::kBoundsRequestedEvent,
               [&](v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                   std::string_view name, v8::Local<v8::Object> event) {
                 return EmitRectArgs(isolate, receiver, name, event, bounds);
               });
  if (prevented || !weak) {
    return;
  }
  for (WebContentsWrapperObserver& observer : observers_) {
    observer.OnBoundsRequested(bounds);
  }
}

void WebContentsWrapper::UpdateTargetURL(content::WebContents* /*source*/,
                                         const GURL& url) {
  Emit(names::kUpdateTargetUrlEvent, url.spec());
}

void WebContentsWrapper::ContentsMouseDown(content::WebContents* /*source*/) {
  for (WebContentsWrapperObserver& observer : observers_) {
    observer.OnPageMouseDown();
  }
}

void WebContentsWrapper::RendererResponsive(content::WebContents* /*source*/) {
  Emit(names::kResponsiveEvent);
}

void WebContentsWrapper::EnterFullscreenModeForTab(
    content::RenderFrameHost* requesting) {
  PermissionHelper* helper = PermissionHelper::GetOrCreate(web_contents_);
  if (!helper) {
    return;
  }
  // Nothing changes yet: full screen begins only with the answer, in OnFullscreenPermission. The
  // weak pointer drops an answer that comes after the wrapper is gone.
  helper->RequestFullscreenPermission(
      requesting, base::BindOnce(&WebContentsWrapper::OnFullscreenPermission,
                                 weak_factory_.GetWeakPtr()));
}

void WebContentsWrapper::OnFullscreenPermission(bool granted) {
  if (!web_contents_) {
    return;
  }
  // A grant alone is not enough. For a page without a window html_full_screen_ stays false, so the
  // page hears below that it is not in full screen. A page that is already in full screen skips
  // the change and still hears yes.
  if (granted && owner_window_ && !html_full_screen_) {
    // Recorded before the window changes and the events go out, so IsFullscreenForTabOrPending is
    // already true for whoever asks meanwhile.
    exclusive_access_manager_.EnterTabFullscreen(
        web_contents_->GetPrimaryMainFrame());
    SetHtmlFullScreen(true);
  }
  // The page hears whether it is in full screen now.
  if (web_contents_) {
    content::PageRequestAnswers::Decided(
        web_contents_, content::PageRequestAnswers::Kind::kFullscreen,
        granted && html_full_screen_);
  }
}

void WebContentsWrapper::ExitFullscreenModeForTab(
    content::WebContents* contents) {
  if (!owner_window_) {
    return;
  }
  // The record is cleared before the window changes, so during the leave events the escape key no
  // longer counts as a way out of full screen.
  exclusive_access_manager_.ExitTabFullscreen(contents);
  SetHtmlFullScreen(false);
}

bool WebContentsWrapper::IsFullscreenForTabOrPending(
    const content::WebContents* contents) {
  // Only the contents that went into tab full screen is in it.
  return contents &&
         exclusive_access_manager_.tab_fullscreen_contents() == contents;
}

void WebContentsWrapper::SetHtmlFullScreen(bool enter) {
  // Without a window to fill only the page's state changes.
  if (!owner_window_) {
    ChangeHtmlFullScreen(enter);
    return;
  }
  // The window was full screen before the page asked. The flag remembers this, and the window
  // itself is left alone.
  if (enter && owner_window_->IsFullscreen()) {
    full_screen_inside_full_screen_ = true;
    ChangeHtmlFullScreen(true);
    return;
  }
  // The counterpart on the way out. If the user had made the window full screen and the page then
  // enters and leaves, the window stays full screen. If the window was normal, entering calls
  // SetFullScreen with true and leaving calls it with false, and the window is normal again.
  if (!enter && full_screen_inside_full_screen_) {
    ChangeHtmlFullScreen(false);
    return;
  }
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(web_contents_);
  // A page whose preferences keep the window out of full screen still changes its own state and
  // sends its events; only the window keeps its size.
  if (!holder || !holder->keeps_window_out_of_full_screen()) {
    owner_window_->SetFullScreen(enter);
  }
  // Cleared first: the change emits, after which this may be gone.
  full_screen_inside_full_screen_ = false;
  ChangeHtmlFullScreen(enter);
}

void WebContentsWrapper::ChangeHtmlFullScreen(bool enter) {
  // This also ends the recursion between embedder and guests. When a guest leaves, it tells its
  // embedder, which tells its guests in turn; the first guest already has the new state and stops
  // here.
  if (enter == html_full_screen_) {
    return;
  }
  // Set before anyone else is told, since the test above can stop a call that comes back only if
  // the state has already changed.
  html_full_screen_ = enter;
  base::WeakPtr<WebContentsWrapper> weak = weak_factory_.GetWeakPtr();
  // The embedder changes before this page's own event goes out. Its listeners run in that call, so
  // the weak pointer is tested right after it.
  if (WebContentsWrapper* embedder = embedder_.get()) {
    embedder->SetHtmlFullScreen(enter);
    if (!weak) {
      return;
    }
  }
  Emit(enter ? names::kEnterHtmlFullScreenEvent
             : names::kLeaveHtmlFullScreenEvent);
  if (!weak) {
    return;
  }
  if (owner_window_) {
    if (enter) {
      owner_window_->NotifyEnterHtmlFullScreen();
    } else {
      owner_window_->NotifyLeaveHtmlFullScreen();
    }
  }
  // Guests leave full screen with their embedder but do not enter with it, and a guest passes
  // nothing further down. The weak pointer is tested again, because the window's notice may have
  // run script.
  if (enter || !weak || kind_ == Kind::kGuest) {
    return;
  }
  // The guests are collected first and called afterwards. Each call runs listeners, which may
  // delete guests and so change the Guests() set in the middle of a loop over it. A guest found in
  // both ways is listed twice, and ChangeHtmlFullScreen ignores the repeat.
  std::vector<base::WeakPtr<WebContentsWrapper>> guests;
  if (GuestViewRegistry* registry =
          GuestViewRegistry::ForWebContents(web_contents_)) {
    // The callback points at the local list, so it must not be run after this method has returned.
    registry->ForEachGuest(
        web_contents_,
        base::BindRepeating(
            [](std::vector<base::WeakPtr<WebContentsWrapper>>* found,
               content::WebContents* guest) {
              if (WebContentsWrapper* wrapper = FindFor(guest)) {
                found->push_back(wrapper->GetWeakPtr());
              }
              return false;
            },
            base::Unretained(&guests)));
  }
  // Guests made by script with this embedder, recorded or not.
  for (WebContentsWrapper* guest : Guests()) {
    if (guest->embedder() == this) {
      guests.push_back(guest->GetWeakPtr());
    }
  }
  for (const base::WeakPtr<WebContentsWrapper>& guest : guests) {
    if (guest) {
      guest->SetHtmlFullScreen(false);
    }
  }
}

void WebContentsWrapper::RequestMediaAccessPermission(
    content::WebContents* /*contents*/,
    const content::MediaStreamRequest& request,
    content::MediaResponseCallback callback) {
  PermissionHelper* helper = PermissionHelper::GetOrCreate(web_contents_);
  if (!helper) {
    // The callback has to be run on this path too, as the page would otherwise wait for an answer.
    // It gets an empty list of devices and a refusal.
    std::move(callback).Run({}, content::kMediaPermissionDenied);
    return;
  }
  helper->RequestMediaAccessPermission(request, std::move(callback));
}

bool WebContentsWrapper::CheckMediaAccessPermission(
    content::RenderFrameHost* frame,
    const GURL& origin,
    int32_t type) {
  // The helper is looked up through the frame's own contents and is not created here, unlike in
  // the requests above. A page without a helper is refused.
  PermissionHelper* helper = PermissionHelper::FromWebContents(
      content::WebContents::FromRenderFrameHost(frame));
  return helper && helper->CheckMediaAccessPermission(origin, type);
}

content::JavaScriptDialogManager*
WebContentsWrapper::GetJavaScriptDialogManager(content::WebContents* source) {
  return PageDialogService::GetOrCreate(source);
}

namespace {
// One factory serves all pages. While it is null, RunBluetoothChooser returns no chooser.
WebContentsWrapper::BluetoothChooserFactory g_bluetooth_chooser_factory =
    nullptr;
}  // namespace

// static
void WebContentsWrapper::SetBluetoothChooserFactory(
    BluetoothChooserFactory factory) {
  g_bluetooth_chooser_factory = factory;
}

std::unique_ptr<content::BluetoothChooser>
WebContentsWrapper::RunBluetoothChooser(
    content::RenderFrameHost* /*frame*/,
    content::BluetoothChooser::EventHandler event_handler) {
  return g_bluetooth_chooser_factory
             ? g_bluetooth_chooser_factory(this, std::move(event_handler))
             : nullptr;
}

void WebContentsWrapper::StartPageFileChooser(
    content::RenderFrameHost* frame,
    scoped_refptr<content::FileSelectListener> listener,
    const content::FileChooserParams& params) {
  FileChooserHelper::RunForFrame(frame, std::move(listener), params);
}

void WebContentsWrapper::StartDirectoryListing(
    content::WebContents* contents,
    scoped_refptr<content::FileSelectListener> listener,
    const base::FilePath& path) {
  FileChooserHelper::ListDirectory(contents, std::move(listener), path);
}

bool WebContentsWrapper::IsFullscreen() const {
  // A page without a window does not count as full screen here, even though SetHtmlFullScreen can
  // set html_full_screen_ for it.
  return owner_window_ && (owner_window_->IsFullscreen() || html_full_screen_);
}

content::WebContents* WebContentsWrapper::GetActiveWebContents() {
  return web_contents_;
}

std::string WebContentsWrapper::GetUrl() {
  // This is the URL of the page now shown: while another one is loading, the old URL is returned
  // until the new page commits. A page that is gone gives an empty text.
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

bool WebContentsWrapper::EmitLoginEvent(v8::Local<v8::Value> details,
                                        v8::Local<v8::Value> auth_info,
                                        v8::Local<v8::Value> answer) {
  // The listeners get `answer` as their last argument. True means that one of them prevented the
  // default; false also covers an event that could not be emitted.
  return Emit(kLoginEvent, details, auth_info, answer);
}

}  // namespace vireo
