// The web-contents class as scripts see it: its constructor and its
// prototype, in binding order, with the operations that only the prototype
// uses.

#include <v8-function.h>
#include <v8-object.h>
#include <v8-template.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/associated.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/process_bindings.h"
#include "src/browser/process_memory.h"
#include "src/common/file_replacement.h"
#include "src/common/preload_script.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_names.h"
#include "src/contents/file_drag_names.h"
#include "src/contents/renderer_control_names.h"
#include "src/contents/web_contents_completions.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_id_map.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/debugger_wrapper.h"
#include "src/devtools/guest_attach_delegate.h"
#include "src/devtools/web_preferences_holder.h"
#include "src/devtools/zoom_controller.h"
#include "src/session/download_names.h"
#include "src/session/session_converters.h"

namespace vireo {

namespace names = contents_names;
namespace surface = web_contents_surface_names;
namespace control = renderer_control_names;

namespace {

// The web preferences a script's new contents is made with.
inline constexpr char kWebPreferencesOption[] = "webPreferences";

// `new WebContents(options)`: a contents of its own, not shown in any
// window. Without an options object no contents is made.
void ConstructFromScript(gin::Arguments* args) {
  // The checks run in a fixed order: readiness first, then the options, then the making of the
  // contents. A script that calls too early gets the not-ready error even when its argument is
  // wrong as well.
  v8::Isolate* isolate = args->isolate();
  const AppLifecycle* lifecycle = AppLifecycle::Get();
  if (!lifecycle || !lifecycle->IsReady()) {
    ThrowErrorForArguments(args, surface::kNotReadyError);
    return;
  }
  // A missing argument and one that does not convert to a dictionary end alike, in the argument
  // error. No return value is set on this path, and no contents has been made yet that would need
  // undoing.
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !gin::ConvertFromV8(isolate, value, &options)) {
    args->ThrowError();
    return;
  }
  // The result of the read is not checked, so `new WebContents({})` is no error: the dictionary
  // made empty here gives the creation something to read when the script names no preferences.
  ScriptDictionary web_preferences = ScriptDictionary::CreateEmpty(isolate);
  options.Get(kWebPreferencesOption, &web_preferences);
  // The pair holds the script object first and the native wrapper second. The kind is fixed to the
  // background page here, since a contents made by a bare constructor call has no window that
  // shows it.
  WebContentsWrapper::Created created =
      WebContentsWrapper::CreateWithNewContents(
          isolate, web_preferences, WebContentsWrapper::Kind::kBackgroundPage);
  // An empty handle means there is no script object to hand back. The return has to come before
  // `created.second` is used below, and it leaves the construct call without a return value of
  // ours.
  if (created.first.IsEmpty()) {
    return;
  }
  // No window keeps a page the script made, whatever its kind: its object
  // stays until the page is destroyed.
  created.second->ClearWrapperWeakness();
  // A construct call hands back the object it returns.
  args->SetReturnValue(created.first);
}

// The destroyed query: no receiver check, so it answers on destroyed
// objects and on any other object too.
bool IsDestroyedEntry(gin::Arguments* args) {
  // The holder is taken as a plain object and is not converted to a WebContentsWrapper first, so
  // the query needs no living wrapper behind the object it is asked about.
  return IsWrappedObjectDestroyed(args->GetHolderObject());
}

}  // namespace

// static
v8::Local<v8::Function> WebContentsWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built at the first call and kept for the life of the process, so each later call hands
  // GetConstructorFunction the same class record whatever isolate and context come with it. The
  // record ties together the constructor callback, the function that fills the prototype and the
  // internal fields in which gin keeps an object's native side.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&ConstructFromScript),
      &WebContentsWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// static
WebContentsWrapper* WebContentsWrapper::FromId(int32_t id) {
  return WebContentsIdMap::Get().Find(id);
}

// static
void WebContentsWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  using W = WebContentsWrapper;
  const MethodBindingOptions options{true, names::kClassName};
  // Set ahead of the class's own entries, refusing `new` as they do.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(kIsDestroyedMethodName,
                CreateMethodTemplate(isolate, &IsDestroyedEntry));
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kDestroyMethod, method(&W::Destroy))
      .SetValue(surface::kCloseMethod, method(&W::CloseFromScript))
      .SetValue(control::kGetBackgroundThrottlingMethod,
                method(&W::GetBackgroundThrottling))
      .SetValue(control::kSetBackgroundThrottlingMethod,
                method(&W::SetBackgroundThrottling))
      .SetValue(surface::kGetProcessIdMethod, method(&W::GetProcessId))
      .SetValue(surface::kGetOsProcessIdMethod, method(&W::GetOsProcessId))
      .SetValue(surface::kEqualMethod, method(&W::Equals))
      .SetValue(names::kLoadUrlMethod, method(&W::LoadUrlWithOptions))
      .SetValue(surface::kReloadMethod, method(&W::Reload))
      .SetValue(surface::kReloadIgnoringCacheMethod,
                method(&W::ReloadIgnoringCache))
      .SetValue(download_names::kDownloadUrl, method(&W::DownloadUrlFromScript))
      .SetValue(names::kGetUrlMethod, method(&W::GetUrl))
      .SetValue(names::kGetTitleMethod, method(&W::GetTitle))
      .SetValue(names::kIsLoadingMethod, method(&W::IsLoading))
      .SetValue(names::kStopMethod, method(&W::Stop))
      .SetValue(surface::kCanGoBackMethod, method(&W::CanGoBack))
      .SetValue(surface::kGoBackMethod, method(&W::GoBack))
      .SetValue(surface::kCanGoForwardMethod, method(&W::CanGoForward))
      .SetValue(surface::kGoForwardMethod, method(&W::GoForward))
      .SetValue(surface::kCanGoToOffsetMethod, method(&W::CanGoToOffset))
      .SetValue(surface::kGoToOffsetMethod, method(&W::GoToOffset))
      .SetValue(surface::kCanGoToIndexMethod, method(&W::CanGoToIndex))
      .SetValue(surface::kGoToIndexMethod, method(&W::GoToIndex))
      .SetValue(surface::kGetCurrentIndexMethod,
                method(&W::GetCurrentEntryIndex))
      .SetValue(surface::kGetEntryAtIndexMethod, method(&W::GetEntryAtIndex))
      .SetValue(surface::kGetEntryCountMethod, method(&W::GetEntryCount))
      .SetValue(surface::kRemoveEntryAtIndexMethod,
                method(&W::RemoveEntryAtIndex))
      .SetValue(surface::kGetAllEntriesMethod, method(&W::GetAllEntries))
      .SetValue(surface::kClearHistoryMethod, method(&W::ClearHistory))
      .SetValue(surface::kRestoreHistoryMethod, method(&W::RestoreHistory))
      .SetValue(control::kIsCrashedMethod, method(&W::IsCrashed))
      .SetValue(control::kForcefullyCrashRendererMethod,
                method(&W::ForcefullyCrashRenderer))
      .SetValue(surface::kSetUserAgentMethod, method(&W::SetUserAgent))
      .SetValue(surface::kGetUserAgentMethod, method(&W::GetUserAgent))
      .SetValue(surface::kSavePageMethod, method(&W::SavePageFromScript))
      .SetValue(surface::kUndoCommand, method(&W::Undo))
      .SetValue(surface::kRedoCommand, method(&W::Redo))
      .SetValue(surface::kCutCommand, method(&W::Cut))
      .SetValue(surface::kCopyCommand, method(&W::Copy))
      .SetValue(surface::kPasteCommand, method(&W::Paste))
      .SetValue(surface::kPasteAndMatchStyleCommand,
                method(&W::PasteAndMatchStyle))
      .SetValue(surface::kDeleteCommand, method(&W::Delete))
      .SetValue(surface::kSelectAllCommand, method(&W::SelectAll))
      .SetValue(surface::kUnselectCommand, method(&W::Unselect))
      .SetValue(control::kEnableDeviceEmulationMethod,
                method(&W::EnableDeviceEmulation))
      .SetValue(control::kDisableDeviceEmulationMethod,
                method(&W::DisableDeviceEmulation))
      .SetValue(control::kSetIgnoreMenuShortcutsMethod,
                method(&W::SetIgnoreMenuShortcuts))
      .SetValue(control::kSetAudioMutedMethod, method(&W::SetAudioMuted))
      .SetValue(control::kIsAudioMutedMethod, method(&W::IsAudioMuted))
      .SetValue(control::kIsCurrentlyAudibleMethod,
                method(&W::IsCurrentlyAudible))
      .SetValue(surface::kOpenDevToolsMethod, method(&W::OpenDevTools))
      .SetValue(surface::kCloseDevToolsMethod, method(&W::CloseDevTools))
      .SetValue(surface::kIsDevToolsOpenedMethod, method(&W::IsDevToolsOpened))
      .SetValue(surface::kIsDevToolsFocusedMethod,
                method(&W::IsDevToolsFocused))
      .SetValue(surface::kGetDevToolsTitleMethod, method(&W::GetDevToolsTitle))
      .SetValue(surface::kSetDevToolsTitleMethod, method(&W::SetDevToolsTitle))
      .SetValue(surface::kToggleDevToolsMethod, method(&W::ToggleDevTools))
      .SetValue(surface::kInspectElementMethod, method(&W::InspectElement))
      .SetValue(surface::kInspectSharedWorkerByIdMethod,
                method(&W::InspectSharedWorkerById))
      .SetValue(surface::kGetAllSharedWorkersMethod,
                method(&W::GetAllSharedWorkers))
      .SetValue(surface::kInspectSharedWorkerMethod,
                method(&W::InspectSharedWorker))
      .SetValue(surface::kInspectServiceWorkerMethod,
                method(&W::InspectServiceWorker))
      .SetValue(surface::kAddWorkSpaceMethod, method(&W::AddWorkSpace))
      .SetValue(surface::kRemoveWorkSpaceMethod, method(&W::RemoveWorkSpace))
      .SetValue(surface::kScrollToTopMethod, method(&W::ScrollToTop))
      .SetValue(surface::kScrollToBottomMethod, method(&W::ScrollToBottom))
      .SetValue(surface::kCopyImageAtMethod, method(&W::CopyImageAt))
      .SetValue(surface::kFocusMethod, method(&W::Focus))
      .SetValue(surface::kIsFocusedMethod, method(&W::IsFocused))
      .SetValue(surface::kReplaceCommand, method(&W::Replace))
      .SetValue(surface::kReplaceMisspellingCommand,
                method(&W::ReplaceMisspelling))
      .SetValue(surface::kInsertTextCommand, method(&W::InsertText))
      .SetValue(surface::kSendInputEventMethod, method(&W::SendInputEvent))
      .SetValue(surface::kBeginFrameSubscriptionMethod,
                method(&W::BeginFrameSubscription))
      .SetValue(surface::kEndFrameSubscriptionMethod,
                method(&W::EndFrameSubscription))
      .SetValue(file_drag_names::kStartDragMethod, method(&W::StartDrag))
      .SetValue(surface::kAttachToFrameMethod, method(&W::AttachToFrame))
      .SetValue(surface::kIsOffscreenMethod, method(&W::IsOffscreen))
      .SetValue(surface::kStartPaintingMethod, method(&W::StartPainting))
      .SetValue(surface::kStopPaintingMethod, method(&W::StopPainting))
      .SetValue(surface::kIsPaintingMethod, method(&W::IsPainting))
      .SetValue(surface::kSetFrameRateMethod, method(&W::SetFrameRate))
      .SetValue(surface::kGetFrameRateMethod, method(&W::GetFrameRate))
      .SetValue(surface::kInvalidateMethod, method(&W::Invalidate))
      .SetValue(surface::kSetZoomLevelMethod, method(&W::SetZoomLevel))
      .SetValue(surface::kGetZoomLevelMethod, method(&W::GetZoomLevel))
      .SetValue(surface::kSetZoomFactorMethod, method(&W::SetZoomFactor))
      .SetValue(surface::kGetZoomFactorMethod, method(&W::GetZoomFactor))
      .SetValue(surface::kGetTypeMethod, method(&W::GetContentsTypeName))
      .SetValue(surface::kGetPreloadScriptMethod,
                method(&W::GetPreloadScriptRecord))
      .SetValue(surface::kGetLastWebPreferencesMethod,
                method(&W::GetLastWebPreferences))
      .SetValue(surface::kGetOwnerWindowMethod,
                method(&W::GetOwnerWindowObject))
      .SetValue(surface::kSetChildWindowPreferencesMethod,
                method(&W::SetChildWindowPreferences))
      .SetValue(surface::kInertMethod, method(&W::DoNothing))
      .SetValue(surface::kCapturePageMethod, method(&W::CapturePage))
      .SetValue(surface::kPrintToPdfMethod, method(&W::PrintToPdf))
      .SetValue(surface::kPrintMethod, method(&W::Print))
      .SetValue(surface::kUseWindowOfMethod, method(&W::UseWindowOf))
      .SetValue(surface::kSetDevToolsWebContentsMethod,
                method(&W::SetDevToolsWebContents))
      .SetValue(control::kSetIpHandlingPolicyMethod,
                method(&W::SetWebRtcIpHandlingPolicy))
      .SetValue(control::kSetUdpPortRangeMethod,
                method(&W::SetWebRtcUdpPortRange))
      .SetValue(surface::kGetMediaSourceIdMethod, method(&W::GetMediaSourceId))
      .SetValue(control::kGetIpHandlingPolicyMethod,
                method(&W::GetWebRtcIpHandlingPolicy))
      .SetValue(control::kGetUdpPortRangeMethod,
                method(&W::GetWebRtcUdpPortRange))
      .SetValue(surface::kTakeHeapSnapshotMethod, method(&W::TakeHeapSnapshot))
      .SetValue(surface::kSetImageAnimationPolicyMethod,
                method(&W::SetImageAnimationPolicy))
      .SetValue(surface::kGetRendererMemoryInfoMethod,
                method(&W::GetRendererMemoryInfo))
      .SetAccessor(surface::kIdProperty, method(&W::GetId))
      .SetAccessor(surface::kHostWebContentsProperty,
                   method(&W::GetHostWebContents))
      .SetAccessor(surface::kDevToolsWebContentsProperty,
                   method(&W::GetDevToolsWebContents))
      .SetAccessor(surface::kDebuggerProperty, method(&W::GetDebugger))
      .SetAccessor(names::kMainFrameProperty, method(&W::GetMainFrame))
      .SetAccessor(names::kFocusedFrameProperty, method(&W::GetFocusedFrame))
      .SetValue(control::kSetOwnerWindowMethod,
                method(&W::SetOwnerWindowFromScript))
      // The page messages and the preload lookup of the runtime's bundle.
      .SetValue(names::kSendToPageMethod, method(&W::SendToPage))
      .SetValue(names::kPreloadScriptsMethod, method(&W::GetPreloadScripts))
      .SetValue(names::kReportPreloadErrorMethod,
                method(&W::ReportPreloadError))
      .Build();
}

// Closes at once unless the script asked to wait and the page has unload handlers to run. So
// `close()` goes straight to CloseContents, and so does `close({waitForBeforeUnload: true})` on a
// page without such handlers; with handlers, the same call only sends the event.
void WebContentsWrapper::CloseFromScript(gin::Arguments* args) {
  std::optional<ScriptDictionary> options;
  ReadOptionalNextArgument(args, &options);
  // The wrapper can outlive its page, and web_contents_ is null from then on. The same test opens
  // many of the methods below, which answer with a zero, an empty text or null in that state.
  if (!web_contents_) {
    return;
  }
  bool wait_for_before_unload = false;
  // The tests run from left to right: the page is asked about its handlers only after the options
  // were given, held the key and held true for it.
  if (options &&
      options->Get(surface::kWaitForBeforeUnloadOption,
                   &wait_for_before_unload) &&
      wait_for_before_unload &&
      web_contents_->NeedToFireBeforeUnloadOrUnloadEvents()) {
    PrimeMainFrame();
    web_contents_->DispatchBeforeUnload();
    // Returning here keeps CloseContents from running while the page has yet to answer the event;
    // a page that wants to stay open would otherwise be closed under its own question.
    return;
  }
  CloseContents(web_contents_);
}

// Gives the engine's own number for the renderer's process, which is not the system's one;
// GetOsProcessId gives that. Zero stands for a contents that is gone or has no main frame.
int32_t WebContentsWrapper::GetProcessId() {
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  return frame ? frame->GetProcess()->GetID() : 0;
}

// Takes the same path as GetProcessId but asks for the system's process id. The cast fits pid_t to
// the 32-bit number scripts receive, and zero again means that there is no main frame to ask.
int32_t WebContentsWrapper::GetOsProcessId() {
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  return frame ? static_cast<int32_t>(frame->GetProcess()->GetProcessPid()) : 0;
}

// Two wrappers count as equal when their ids match; neither the native pointers nor the script
// objects are compared.
bool WebContentsWrapper::Equals(WebContentsWrapper* other) {
  return other->id() == id_;
}

// The form that scripts call: it turns the text and the plain object into the types LoadUrl takes.
// Parsing a GURL does not fail by itself; a malformed text gives an invalid GURL, which is passed
// on for LoadUrl to deal with.
void WebContentsWrapper::LoadUrlWithOptions(std::string url,
                                            v8::Local<v8::Object> options) {
  LoadUrl(GURL(url), ScriptDictionary(isolate_, options));
}

// Sets an override on this contents alone. Once the page is gone the call does nothing and raises
// no error.
void WebContentsWrapper::SetUserAgent(std::string user_agent) {
  if (web_contents_) {
    web_contents_->SetUserAgentOverride(user_agent);
  }
}

// Reads back the override and not the user agent the browser sends by default. The text is empty
// when there is no contents.
std::string WebContentsWrapper::GetUserAgent() {
  return web_contents_ ? web_contents_->GetUserAgentOverride() : std::string();
}

// Levels are logarithmic: each whole step multiplies the zoom factor by 1.2. No range is checked
// here; the lower bound on factors is applied in SetZoomFactor, before it calls this method.
void WebContentsWrapper::SetZoomLevel(double level) {
  if (ZoomController* zoom = ZoomController::FromWebContents(web_contents_)) {
    zoom->SetZoomLevel(level);
  }
}

// Without a zoom controller the answer is 0.0, the level at which a page shows at its natural
// size.
double WebContentsWrapper::GetZoomLevel() {
  ZoomController* zoom = ZoomController::FromWebContents(web_contents_);
  return zoom ? zoom->GetZoomLevel() : 0.0;
}

// Scripts give a factor, the controller keeps a level, so the factor is checked and then
// converted. A factor of 1.0 becomes level 0, 1.2 becomes level 1, and the smallest one allowed,
// 0.25, becomes about -7.6.
void WebContentsWrapper::SetZoomFactor(v8::Isolate* isolate, double factor) {
  // Written so that NaN is refused too.
  if (!(factor >= surface::kMinimumZoomFactor) || std::isinf(factor)) {
    // A refused factor raises a script error and leaves the zoom as it was. Infinity needs its own
    // test above, because it does pass the lower bound.
    JsErrorRaiser(isolate).RaiseError(surface::kZoomFactorError);
    return;
  }
  SetZoomLevel(blink::ZoomFactorToZoomLevel(factor));
}

// Derived from the level at each call, with no stored factor behind it: level 0 gives 1.0, and so
// does a contents without a zoom controller. A factor that was set has gone through a logarithm
// and back, so it can differ in its last digits; compare with a tolerance.
double WebContentsWrapper::GetZoomFactor() {
  return blink::ZoomLevelToZoomFactor(GetZoomLevel());
}

// Takes a level and hands it to the controller as it is, so the check on factors in SetZoomFactor
// plays no part on this path.
void WebContentsWrapper::ForwardZoom(double level) {
  if (ZoomController* zoom = ZoomController::FromWebContents(web_contents_)) {
    zoom->SetZoomLevel(level);
  }
}

// Shows this contents inside a frame of its embedder. The token comes from the script as text, and
// one that cannot be read ends the call without an error and without a change of state.
void WebContentsWrapper::AttachToFrame(const std::string& frame_token) {
  uint64_t high = 0;
  uint64_t low = 0;
  std::optional<base::UnguessableToken> token;
  // The token can be refused twice: the text may not split into two 64-bit halves, and Deserialize
  // may not accept the halves it is given. Both leave the optional empty, so the single test below
  // covers them.
  if (base::UnguessableToken::ParseHalves(frame_token, &high, &low)) {
    token = base::UnguessableToken::Deserialize(high, low);
  }
  if (!token) {
    return;
  }
  // Set as soon as the token has proved good, before the delegate and the embedder are looked at,
  // so it holds even when the handover below is skipped.
  attached_ = true;
  // The embedder is fetched once into a local and tested together with its page, since an
  // embedder's wrapper can still be there after its page has gone. The handover needs the
  // delegate, the wrapper and the page.
  WebContentsWrapper* embedder = embedder_.get();
  if (guest_attach_delegate_ && embedder && embedder->web_contents_) {
    guest_attach_delegate_->AttachToFrame(embedder->web_contents_, *token);
  }
}

// The number of the kind serves as an index into the table of type names, so a kind that is added
// or moved needs the same change in kContentsTypeNames.
std::string WebContentsWrapper::GetContentsTypeName() const {
  return std::string(ContentsTypeName(static_cast<int32_t>(kind_)));
}

void WebContentsWrapper::SetChildWindowPreferences(
    v8::Local<v8::Object> preferences) {
  SetPendingChildWindowPreferences(ScriptDictionary(isolate_, preferences));
}

// Failures here reject the promise and do not throw, so a script handles them in one place. The
// file is opened before the page is looked at: a bad path is therefore reported as such even when
// the contents has no page left.
v8::Local<v8::Value> WebContentsWrapper::TakeHeapSnapshot(v8::Isolate* isolate,
                                                          base::FilePath path) {
  PendingPromise promise(isolate);
  // Taken now because the promise itself is moved away at the end, after which it could not be
  // asked for its script object.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The renderer writes beside the path; the file moves there once whole.
  auto file = std::make_unique<FileReplacement>(path);
  // On this path, and on the two failures further down, the replacement file is released by its
  // unique_ptr when the method returns.
  if (!file->Open()) {
    promise.RejectWithErrorText(std::string(surface::kHeapSnapshotFileError) +
                                path.AsUTF8Unsafe());
    return handle;
  }
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  if (!frame) {
    promise.RejectWithErrorText(surface::kHeapSnapshotNoMainFrameError);
    return handle;
  }
  // The process is asked for its channel only while the frame is live. A dead frame and a process
  // without a channel both give null here, and the script gets the same error for both.
  mojo::AssociatedInterfaceChannel* channel =
      frame->IsRenderFrameLive() ? frame->GetProcess()->GetChannel() : nullptr;
  if (!channel) {
    promise.RejectWithErrorText(surface::kHeapSnapshotFrameGoneError);
    return handle;
  }
  // Ownership of the file and the promise passes on with this call, as the snapshot is written
  // after the method has returned. Neither may be touched from here on; the handle taken earlier
  // is what the script waits on.
  RequestHeapSnapshot(channel, std::move(file), std::move(promise));
  return handle;
}

// Null stands for three cases alike: no page, no preferences holder, and a holder without a
// preload path. The path has to be tested before it is dereferenced below.
v8::Local<v8::Value> WebContentsWrapper::GetPreloadScriptRecord(
    v8::Isolate* isolate) {
  WebPreferencesHolder* holder =
      web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                    : nullptr;
  if (!holder || !holder->preload_path()) {
    return v8::Null(isolate);
  }
  // Only the type and the path are filled in; the record's other fields keep their defaults.
  PreloadScript script;
  script.type = PreloadScriptType::kFrame;
  script.file_path = *holder->preload_path();
  return ConvertPreloadScriptToV8(isolate, script);
}

// Hands out a copy, so a script that changes the object it gets does not change the preferences
// held for the page.
v8::Local<v8::Value> WebContentsWrapper::GetLastWebPreferences(
    v8::Isolate* isolate) {
  WebPreferencesHolder* holder =
      web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                    : nullptr;
  if (!holder) {
    return v8::Null(isolate);
  }
  base::Value::Dict preferences;
  // A base::Value can be moved but not copied implicitly; without the explicit Clone the holder's
  // own values could not go into a second dictionary.
  for (const auto& [name, value] : holder->last_preferences()) {
    preferences.Set(name, value.Clone());
  }
  v8::Local<v8::Value> object =
      ConvertBaseValueToV8(isolate, base::Value(std::move(preferences)));
  // A failed conversion becomes null, so that no empty handle goes back to the binding. The cast
  // gives both arms of the conditional one type, since v8::Null yields a handle to a primitive.
  return object.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : object;
}

// No owner window, and a window that has no script object, are folded into one empty handle, so a
// single test turns both into null.
v8::Local<v8::Value> WebContentsWrapper::GetOwnerWindowObject(
    v8::Isolate* isolate) {
  v8::Local<v8::Object> window = owner_window_
                                     ? owner_window_->GetScriptObject(isolate)
                                     : v8::Local<v8::Object>();
  if (window.IsEmpty()) {
    return v8::Null(isolate);
  }
  return window;
}

// The free function is called with its namespace spelled out because this method has the same name
// and would hide it inside the class.
void WebContentsWrapper::SetImageAnimationPolicy(std::string policy) {
  WebPreferencesHolder* holder =
      web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                    : nullptr;
  // The policy goes with the preferences the page's next renderer gets.
  if (holder && vireo::SetImageAnimationPolicy(holder, policy)) {
    // Reached only when the policy was taken, so a name that is refused causes no update of the
    // renderer; the script is told nothing either way.
    web_contents_->SyncRendererPrefs();
  }
}

// The promise is already settled when the script gets it, since the figures are read within this
// call. A promise is used all the same so that failures arrive as rejections.
v8::Local<v8::Value> WebContentsWrapper::GetRendererMemoryInfo(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  // Zero for a missing frame falls under the same test as a process that has no valid id, for
  // instance one that has not been launched.
  const pid_t pid = frame ? frame->GetProcess()->GetProcessPid() : 0;
  if (pid <= 0) {
    promise.RejectWithErrorText(surface::kNoPageForMemoryError);
    return handle;
  }
  // The system keeps the figures of every process of ours; the renderer
  // need not be asked.
  std::optional<ProcessMemoryFigures> figures = ReadProcessMemoryFigures(pid);
  // The process may end between the moment its id was read and the moment its figures are, so a
  // valid id is no promise of a result.
  if (!figures) {
    promise.RejectWithErrorText(surface::kRendererMemoryMissingError);
    return handle;
  }
  promise.ResolveWith(ProcessMemoryFiguresToV8(isolate, *figures));
  return handle;
}

// Gives the script object of the contents this one is embedded in, made on demand by
// EnsureWrapper. A contents without an embedder answers null, and so does one whose embedder
// yields no object.
v8::Local<v8::Value> WebContentsWrapper::GetHostWebContents(
    v8::Isolate* isolate) {
  WebContentsWrapper* host = embedder();
  if (!host) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Object> object = host->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

// The debugger object is made at the first read and kept, so `contents.debugger ===
// contents.debugger` holds and listeners added to it stay with the object. The kept one is looked
// for before the page is, so this getter goes on returning it after the page has gone.
v8::Local<v8::Value> WebContentsWrapper::GetDebugger(v8::Isolate* isolate) {
  if (!debugger_.IsEmpty()) {
    return debugger_.Get(isolate);
  }
  if (!web_contents_) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Object> debugger =
      DebuggerWrapper::Create(isolate, web_contents_);
  // An empty result is not kept, so the next read tries again.
  if (debugger.IsEmpty()) {
    return v8::Null(isolate);
  }
  debugger_.Reset(isolate, debugger);
  return debugger;
}

}  // namespace vireo
