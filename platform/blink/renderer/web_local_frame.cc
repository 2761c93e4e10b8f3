/*
 * Hosts one document of a page and the script contexts that run over it. LoadDocument takes the
 * old document down, builds the new one and hands over to StartLoadedDocument, which sets
 * viewport, visibility and focus before the page's scripts run. EnsureWorld makes a context the
 * first time a world id is asked for and keeps it in worlds_ until ReleaseContexts, which must run
 * while document_ still lives. The helper objects are built with a pointer to the frame, are
 * installed per context or per document, and are reset in ReleaseContexts. What the document
 * reports or script requests mostly passes on to document_observer_, when there is one.
 */
#include "platform/blink/renderer/web_local_frame.h"

#include <sys/utsname.h>
#include <v8-container.h>
#include <v8-debug.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/blink/renderer/abort_signal_statics.h"
#include "platform/blink/renderer/animation_frames.h"
#include "platform/blink/renderer/broadcast_channels.h"
#include "platform/blink/renderer/cache_storage.h"
#include "platform/blink/renderer/canvas_2d.h"
#include "platform/blink/renderer/dedicated_worker.h"
#include "platform/blink/renderer/devtools_agent.h"
#include "platform/blink/renderer/document_animations.h"
#include "platform/blink/renderer/document_facts.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/document_script_runner.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/es_builtins.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/file_system_access.h"
#include "platform/blink/renderer/layout_observers.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/page_adopted_sheets.h"
#include "platform/blink/renderer/page_badge.h"
#include "platform/blink/renderer/page_console.h"
#include "platform/blink/renderer/page_cookies.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_devices.h"
#include "platform/blink/renderer/page_dialogs.h"
#include "platform/blink/renderer/page_editing_commands.h"
#include "platform/blink/renderer/page_fetch.h"
#include "platform/blink/renderer/page_file_chooser.h"
#include "platform/blink/renderer/page_form_controls.h"
#include "platform/blink/renderer/page_form_fields.h"
#include "platform/blink/renderer/page_globals.h"
#include "platform/blink/renderer/page_indexed_db.h"
#include "platform/blink/renderer/page_layout.h"
#include "platform/blink/renderer/page_layout_queries.h"
#include "platform/blink/renderer/page_microtasks.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/page_network_hints.h"
#include "platform/blink/renderer/page_notifications.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_permissions.h"
#include "platform/blink/renderer/page_plugin_lookup.h"
#include "platform/blink/renderer/page_print_request.h"
#include "platform/blink/renderer/page_referrer_meta.h"
#include "platform/blink/renderer/page_service_workers.h"
#include "platform/blink/renderer/page_shared_workers.h"
#include "platform/blink/renderer/page_storage.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/page_web_apis.h"
#include "platform/blink/renderer/page_web_fonts.h"
#include "platform/blink/renderer/page_web_ui.h"
#include "platform/blink/renderer/page_websocket.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/page_xml_http_request.h"
#include "platform/blink/renderer/rejected_promises.h"
#include "platform/blink/renderer/script_eval_policy.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/subtle_crypto.h"
#include "platform/blink/renderer/window_functions.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// The engine's stand-ins for the fetch family: present, not usable (each
// world's fetch, Headers, Request, Response and FormData replace them).
constexpr const char* kFetchFamily[] = {"fetch",   "Response", "FormData",
                                        "Request", "Headers",  "EventSource"};

// The length is passed along, so `text` needs no terminating zero and may hold zero bytes.
// ToLocalChecked ends the process if V8 cannot make the string, for instance because it is longer
// than V8 allows.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Converting an object runs its own toString, so this may run page script. If that throws, V8
// leaves the text null and the answer is an empty string, which a caller cannot tell from a value
// that is empty itself.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Stands behind each name of kFetchFamily until a real class or function replaces it. It throws at
// once, so even a call of `fetch` gets an exception here and no rejected promise.
void NotAvailable(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  isolate->ThrowException(
      v8::Exception::TypeError(V8Text(isolate, "not available in this page")));
}

}  // namespace

// static
std::unique_ptr<WebLocalFrame> WebLocalFrame::Create(
    v8::Isolate* isolate,
    WebLocalFrameClient* client,
    WebLocalFrame* parent) {
  return std::unique_ptr<WebLocalFrame>(
      new WebLocalFrame(isolate, client, parent));
}

// static
std::unique_ptr<WebLocalFrame> WebLocalFrame::CreateWithRemoteParent(
    v8::Isolate* isolate,
    WebLocalFrameClient* client) {
  std::unique_ptr<WebLocalFrame> frame(
      new WebLocalFrame(isolate, client, nullptr));
  // parent_ stays null, so walks up the tree, such as those of zoom_level and
  // NotifyUserActivation, end at this frame. This flag is what tells it from the top frame of a
  // page.
  frame->remote_parent_ = true;
  return frame;
}

// The helpers receive `this` before the frame is fully built, so their constructors must not call
// back into it. The callbacks bound with base::Unretained rely on timers_ and animation_frames_
// being members: they go when the frame goes and must not hand the callbacks to anything that
// lives longer.
WebLocalFrame::WebLocalFrame(v8::Isolate* isolate,
                             WebLocalFrameClient* client,
                             WebLocalFrame* parent)
    : isolate_(isolate),
      client_(client),
      parent_(parent),
      workers_(std::make_unique<DedicatedWorkerRegistry>(this)),
      notifications_(std::make_unique<PageNotifications>(this)),
      permissions_(std::make_unique<PagePermissions>(this)),
      devices_(std::make_unique<PageDevices>(this)),
      service_workers_(std::make_unique<PageServiceWorkers>(this)),
      shared_workers_(std::make_unique<PageSharedWorkers>(this)),
      badge_(std::make_unique<PageBadge>(this)),
      web_ui_(std::make_unique<PageWebUi>(this)),
      dialogs_(std::make_unique<PageDialogs>(this)),
      print_request_(std::make_unique<PagePrintRequest>(this)),
      storage_(std::make_unique<PageStorage>(this)),
      windows_(std::make_unique<PageWindows>(this)),
      indexed_db_(std::make_unique<PageIndexedDB>(this)),
      fetch_(std::make_unique<PageFetch>(this)),
      navigation_(std::make_unique<PageNavigation>(this)),
      cookie_(std::make_unique<PageCookies>(this)),
      file_chooser_(std::make_unique<PageFileChooser>(this)),
      form_fields_(std::make_unique<PageFormFields>(this)),
      file_system_access_(std::make_unique<PageFileSystemAccess>(this)),
      xml_http_request_(std::make_unique<PageXmlHttpRequest>(this)),
      websockets_(std::make_unique<PageWebSockets>(this)),
      network_hints_(std::make_unique<PageNetworkHints>(this)),
      timers_(base::BindRepeating(&WebLocalFrame::ReportException,
                                  base::Unretained(this))),
      animation_frames_(std::make_unique<AnimationFrames>(
          base::BindRepeating(&WebLocalFrame::PerformanceOrigin,
                              base::Unretained(this)),
          base::BindRepeating(&WebLocalFrame::ReportException,
                              base::Unretained(this)))),
      rejected_promises_(std::make_unique<RejectedPromises>(this)) {}

// May follow Detach, so both steps have to bear a second run. ReleaseContexts then finds
// compiler_cell_ empty and no worlds left, and the helpers are reset once more.
WebLocalFrame::~WebLocalFrame() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  navigation_->Unload();
  ReleaseContexts();
}

// Ends the document but not the frame object. The unload comes first because its listeners need
// running worlds; the contexts go next, since they are built over the document's realm; document_
// goes only after the script runner, subresources and layout made for it. detaching_ is set ahead
// of all this so that whatever the unload runs can already see it.
void WebLocalFrame::Detach() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  detaching_ = true;
  navigation_->Unload();
  ReleaseContexts();
  // Code that waits on a weak pointer, such as DidFinishLoad while the client's scripts run, now
  // finds it null and leaves the dropped document alone.
  weak_factory_.InvalidateWeakPtrs();
  script_runner_.reset();
  subresources_.reset();
  paint_layout_.reset();
  document_.reset();
  inserted_sheets_.Clear();
}

PageState::PageState() = default;
PageState::PageState(const PageState&) = default;
PageState& PageState::operator=(const PageState&) = default;
PageState::~PageState() = default;

// Stores the whole state, then passes each part to whoever keeps a copy of it. The navigator is
// refreshed on each call, but the page hears of visibility or focus only when these really
// changed, so repeating a state fires no events for them.
void WebLocalFrame::SetPageState(const PageState& state) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Both comparisons have to be made before page_state_ is overwritten below; after it they would
  // compare the state with itself and no change would ever be seen.
  const bool visibility_changed = page_state_.hidden != state.hidden;
  const bool focus_changed = page_state_.focus_known != state.focus_known ||
                             page_state_.focused != state.focused ||
                             page_state_.focus_within != state.focus_within;
  page_state_ = state;
  animation_frames_->SetRefreshRate(state.refresh_rate);
  animation_frames_->SetHidden(state.hidden);
  // Subresources exist only once StartLoadedDocument has made them. A state set earlier is kept in
  // page_state_ alone.
  if (subresources_) {
    subresources_->image_animations()->SetHidden(state.hidden);
    subresources_->image_animations()->SetPolicy(state.image_animation);
  }
  UpdateNavigator();
  workers_->SetOnLine(state.online);
  if (visibility_changed) {
    ApplyVisibility(/*notify=*/true);
  }
  if (focus_changed) {
    ApplyWindowFocus(/*notify=*/true);
  }
}

// Hands page_state_.hidden to the realm's script. `notify` tells whether the page should hear of a
// change: SetPageState passes true, while a document that is just starting gets false, as it has
// known no other state.
void WebLocalFrame::ApplyVisibility(bool notify) {
  if (!document_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document_->document(),
                                 v8::Boolean::New(isolate_, page_state_.hidden),
                                 v8::Boolean::New(isolate_, notify)};
  // A listener that throws is reported by its world.
  document_->realm()->Call("setVisibility", 3, argv).IsEmpty();
}

// Collects the navigator's values in an object made in the realm and gives it to setNavigator. It
// runs for each new document, whose navigator starts without them, and again for each
// SetPageState. An empty user agent is left out altogether, while an empty language list is still
// passed as an empty array.
void WebLocalFrame::UpdateNavigator() {
  if (!document_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> facts = v8::Object::New(isolate_);
  auto put = [&](const char* name, v8::Local<v8::Value> value) {
    facts->Set(realm, V8Text(isolate_, name), value).FromMaybe(false);
  };
  if (!page_state_.user_agent.empty()) {
    put("userAgent", V8Text(isolate_, page_state_.user_agent));
  }
  v8::Local<v8::Array> languages = v8::Array::New(isolate_);
  for (size_t i = 0; i < page_state_.languages.size(); ++i) {
    languages
        ->Set(realm, static_cast<uint32_t>(i),
              V8Text(isolate_, page_state_.languages[i]))
        .FromMaybe(false);
  }
  put("languages", languages);
  put("onLine", v8::Boolean::New(isolate_, page_state_.online));
  // The standard library answers 0 when it cannot tell the number of processors; the page then
  // reads 1.
  put("hardwareConcurrency",
      v8::Integer::NewFromUnsigned(
          isolate_, std::max(1u, std::thread::hardware_concurrency())));
  // Joins the system and machine names with a space: "Linux" and "x86_64" give "Linux x86_64". If
  // uname fails the facts simply carry no platform.
  utsname machine{};
  if (uname(&machine) == 0) {
    put("platform",
        V8Text(isolate_, std::string(machine.sysname) + " " + machine.machine));
  }
  v8::Local<v8::Value> argv[] = {document_->window(), facts};
  document_->realm()->Call("setNavigator", 2, argv).IsEmpty();
}

// Zoom belongs to the whole tree of local frames, so the topmost one's value is the only one read.
// A child's own zoom_level_ is never consulted, and a frame with a remote parent counts as the
// top.
double WebLocalFrame::zoom_level() const {
  const WebLocalFrame* root = this;
  while (root->parent_) {
    root = root->parent_;
  }
  return root->zoom_level_;
}

// Called on a child, this changes the level for each frame of its tree. It only stores the number;
// a page sees the new zoom once ApplyPageMedia runs for its frame.
void WebLocalFrame::set_zoom_level(double level) {
  WebLocalFrame* root = this;
  while (root->parent_) {
    root = root->parent_;
  }
  root->zoom_level_ = level;
}

// Takes ownership, and the bundle held before is destroyed. Neither LoadDocument nor Detach drops
// it, so it serves later documents until it is replaced.
void WebLocalFrame::SetSubresourceLoaderFactories(
    std::unique_ptr<URLLoaderFactoryBundle> factories) {
  subresource_factories_ = std::move(factories);
}

// Replaces the frame's document. On false the frame is left with no document at all, since the old
// one is taken down before the new one is tried; `error` is handed to PageDocument::Create for the
// reason. The values meant for this load must be in next_document_facts_ beforehand.
bool WebLocalFrame::LoadDocument(const GURL& url,
                                 std::string_view html,
                                 std::string* error) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Loading an empty about:blank over the initial empty document keeps that document together with
  // its realm and worlds. Whatever an opener already put on its window therefore survives, and no
  // unload runs. Any other load, or a second one after a real document, goes the full way below.
  if (on_initial_empty_document_ && url.spec() == "about:blank" &&
      html.empty()) {
    // The kept document adds the new flags to the ones already in force. A full load further down
    // replaces them instead.
    sandbox_flags_ = sandbox_flags_ | SandboxFlagsOfFacts(next_document_facts_);
    CommitInitialEmptyDocument();
    return true;
  }
  had_document_ = true;
  on_initial_empty_document_ = false;
  inherited_origin_.clear();
  // The old document hears it goes while its worlds still run.
  navigation_->Unload();
  // The worlds hold on to the document's realm, so they are released before document_ is reset.
  // The weak pointers go as well: the frame lives on, but a callback begun for the old document
  // must not report on the new one.
  ReleaseContexts();
  weak_factory_.InvalidateWeakPtrs();
  script_runner_.reset();
  subresources_.reset();
  document_.reset();
  inserted_sheets_.Clear();
  url_ = url;
  page_referrer_policy_.clear();
  // The facts are read out here, while they are still there; they are cleared once
  // InstallDocumentFacts has had them. The navigation timing is copied to a local because it is
  // installed only after that clearing.
  header_referrer_policy_ = ReferrerPolicyOfFacts(next_document_facts_);
  precursor_origin_ = PrecursorOriginOfFacts(next_document_facts_);
  sandbox_flags_ = SandboxFlagsOfFacts(next_document_facts_);
  const std::string navigation_timing =
      NavigationTimingOfFacts(next_document_facts_);
  v8::HandleScope handle_scope(isolate_);
  // With post_events off the document does not announce its own end of parsing. OnPageScriptsDone
  // posts those events once the page's scripts are through.
  document_ = PageDocument::Create(isolate_, url, html, this, error,
                                   /*post_events=*/false);
  if (!document_) {
    return false;
  }
  realm_ = document_->realm();
  // From here to StartLoadedDocument the document gets what its scripts may use at once, such as
  // cookies, facts, navigator and form handling. Something installed later could be missed by a
  // script that runs at document start.
  navigation_->Install(document_.get());
  cookie_->Install(document_.get());
  InstallDocumentFacts(document_.get(), next_document_facts_);
  next_document_facts_.clear();
  InstallNavigationTiming(this, navigation_timing);
  WatchReferrerMeta(this);
  file_chooser_->Install(document_.get());
  form_fields_->Install(document_.get());
  UpdateNavigator();
  network_hints_->SendHints(document_->network_hints());
  StartLoadedDocument(/*replaced=*/true);
  return true;
}

// Brings a document to life in a fixed order: the client hears of the new window, the page's
// surroundings are set without events, document-start scripts run, and the page's own scripts come
// last. LoadDocument passes `replaced` as true, which lets listeners carried over from the initial
// empty document move to this one.
void WebLocalFrame::StartLoadedDocument(bool replaced) {
  client_->DidClearWindowObject();
  // Has to come before ApplyPageMedia, which reads the width and height this may change.
  TakeFrameElementSize();
  ApplyPageMedia();
  ApplyPageScreen();
  ApplyVisibility(/*notify=*/false);
  ApplyWindowFocus(/*notify=*/false);
  client_->RunScriptsAtDocumentStart();
  // What the opener listened for on the initial empty document's window
  // goes on with this one, before its scripts and load.
  if (replaced) {
    windows_->AdoptCarriedListeners();
  }
  subresources_ = std::make_unique<PageSubresources>(this);
  subresources_->Start();
  // Any layout kept from an earlier document is dropped here; paint_layout() makes a fresh one
  // when next asked. The watchers are then set up before RunPageScripts, so that they are in place
  // for the first change a page script makes.
  paint_layout_.reset();
  WatchPageLayout(this);
  WatchDocumentAnimations(this);
  WatchWebFonts(this);
  WatchEditingCommands(this);
  WatchPluginLookups(this);
  RunPageScripts();
}

// Width and height are in view pixels, that is before zoom is taken out. A device scale factor
// that is not finite or not above zero is stored as 0, meaning none is emulated. The zoom level is
// set before ApplyPageMedia because the CSS sizes are computed from it.
void WebLocalFrame::SetPageMedia(int width,
                                 int height,
                                 bool dark,
                                 double zoom_level,
                                 bool mobile,
                                 double device_scale_factor) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  media_width_ = width;
  media_height_ = height;
  media_dark_ = dark;
  media_mobile_ = mobile;
  media_device_scale_factor_ =
      std::isfinite(device_scale_factor) && device_scale_factor > 0
          ? device_scale_factor
          : 0;
  set_zoom_level(zoom_level);
  ApplyPageMedia();
}

// Made on first use. The frame keeps ownership, and the pointer ends with the next started
// document or with Detach, so callers should ask again and not store it.
PageLayout* WebLocalFrame::paint_layout() {
  if (!paint_layout_) {
    paint_layout_ = std::make_unique<PageLayout>();
  }
  return paint_layout_.get();
}

// The width in CSS pixels: 800 view pixels at a zoom factor of 1.25 are 640. The result is rounded
// to the nearest whole pixel.
int WebLocalFrame::media_width() const {
  return static_cast<int>(
      std::lround(media_width_ / ZoomLevelToZoomFactor(zoom_level())));
}

int WebLocalFrame::media_height() const {
  return static_cast<int>(
      std::lround(media_height_ / ZoomLevelToZoomFactor(zoom_level())));
}

// Passes the stored sizes, colour scheme, pixel ratio and mobile flag to the realm's setViewport.
// Does nothing without a document; StartLoadedDocument calls it again, so values set early are not
// lost.
void WebLocalFrame::ApplyPageMedia() {
  if (!document_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document_->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // One CSS pixel covers the zoom factor's view pixels, each an emulated
  // screen's device pixels, as the window's device pixel ratio tells the
  // page.
  const double device_pixels =
      media_device_scale_factor_ > 0 ? media_device_scale_factor_ : 1;
  // The order of the arguments is what setViewport expects. The pixel ratio is the product of zoom
  // and emulation: a zoom factor of 1.5 on an emulated scale of 2 gives 3, and without emulation
  // 1.5.
  v8::Local<v8::Value> argv[] = {
      document_->window(),
      v8::Integer::New(isolate_, media_width()),
      v8::Integer::New(isolate_, media_height()),
      V8Text(isolate_, media_dark_ ? "dark" : "light"),
      v8::Number::New(isolate_,
                      ZoomLevelToZoomFactor(zoom_level()) * device_pixels),
      v8::Boolean::New(isolate_, media_mobile_)};
  // A change listener that throws is reported by its world.
  v8::Local<v8::Value> due;
  // Called in each case, with true only if setViewport succeeded and answered exactly true. `due`
  // is read after ToLocal has filled it, which the order of the && ensures.
  ScheduleResizeStep(
      document_->realm()->Call("setViewport", 6, argv).ToLocal(&due) &&
      due->IsTrue());
}

WebLocalFrame::World::World() = default;
WebLocalFrame::World::World(World&&) = default;
WebLocalFrame::World::~World() = default;

// Empty for a frame without a local parent and for one with a negative index. The element comes
// back as the wrapper of the parent's main world, whichever world is asking, so another world has
// to translate it first.
v8::Local<v8::Value> WebLocalFrame::FrameElementInParent() {
  if (!parent_ || index_in_parent_ < 0) {
    return {};
  }
  return parent_->ChildFrameElement(static_cast<size_t>(index_in_parent_));
}

// Finds the iframe at `index` among the document's frame elements in the realm, then turns that
// hidden object into the main world's wrapper. The main world is made if it does not exist yet.
// Without a document, an element or a wrapper the answer is an empty handle.
v8::Local<v8::Value> WebLocalFrame::ChildFrameElement(size_t index) {
  if (!document()) {
    return {};
  }
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = document()->context();
  v8::Local<v8::Value> element;
  {
    v8::Context::Scope realm_scope(realm);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> list;
    // An index past the end of the list reads as undefined, which the last IsObject test turns
    // away. The realm's scope closes with this block, before the main world's context is asked
    // for.
    if (!document()->FrameElements().ToLocal(&list) || !list->IsObject() ||
        !list.As<v8::Object>()
             ->Get(realm, static_cast<uint32_t>(index))
             .ToLocal(&element) ||
        !element->IsObject()) {
      return {};
    }
  }
  // The main world's own wrapper of it.
  v8::Local<v8::Context> main = MainWorldScriptContext();
  DomWorld* world = main.IsEmpty() ? nullptr : DomWorld::From(main);
  v8::Local<v8::Value> wrapper;
  if (!world || !world->ToWorld(element).ToLocal(&wrapper)) {
    return {};
  }
  return scope.Escape(wrapper);
}

// Asks the realm for the content size of the iframe at `index`. The two outputs are written only
// on success, so the caller's values stay untouched when this returns false.
bool WebLocalFrame::ChildFrameContentSize(size_t index,
                                          int* width,
                                          int* height) {
  if (!document()) {
    return false;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document()->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> list;
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> size;
  if (!document()->FrameElements().ToLocal(&list) || !list->IsObject() ||
      !list.As<v8::Object>()
           ->Get(realm, static_cast<uint32_t>(index))
           .ToLocal(&element) ||
      !element->IsObject()) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {element};
  std::vector<int> numbers;
  // The answer has to convert to exactly two integers, width first. Anything else counts as no
  // size.
  if (!document()->realm()->Call("frameContentSize", 1, argv).ToLocal(&size) ||
      !gin::ConvertFromV8(isolate_, size, &numbers) || numbers.size() != 2) {
    return false;
  }
  *width = numbers[0];
  *height = numbers[1];
  return true;
}

// Sizes a child frame by its iframe in the parent. The parent answers in CSS pixels while
// media_width_ is kept in view pixels, hence the multiplication: 300 by 150 at a zoom factor of
// 1.5 is stored as 450 by 225, and media_width() gives 300 back. With no local parent or no size,
// the values from SetPageMedia stay.
void WebLocalFrame::TakeFrameElementSize() {
  int width = 0;
  int height = 0;
  if (!parent_ || index_in_parent_ < 0 ||
      !parent_->ChildFrameContentSize(static_cast<size_t>(index_in_parent_),
                                      &width, &height)) {
    return;
  }
  const double factor = ZoomLevelToZoomFactor(zoom_level());
  media_width_ = static_cast<int>(std::lround(width * factor));
  media_height_ = static_cast<int>(std::lround(height * factor));
}

// More than a getter: the first call after a load builds the world and runs the client's
// DidCreateScriptContext. It is empty when there is no document.
v8::Local<v8::Context> WebLocalFrame::MainWorldScriptContext() {
  return EnsureWorld(kMainWorldId);
}

v8::Local<v8::Context> WebLocalFrame::GetScriptContextFromWorldId(
    int world_id) {
  return EnsureWorld(world_id);
}

// Returns the context of a world, making it on first request. Building runs in steps that depend
// on each other: security token and frame slots, the eval policy, the entry in worlds_, the DOM
// wrappers, the window's globals, and at the end the reports to DevTools and the client. The
// caller needs an open handle scope for the result.
v8::Local<v8::Context> WebLocalFrame::EnsureWorld(int world_id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!document_) {
    return {};
  }
  auto found = worlds_.find(world_id);
  if (found != worlds_.end()) {
    return found->second.context.Get(isolate_);
  }
  v8::EscapableHandleScope scope(isolate_);
  // Every world, the main one too, gets a window context of its own over
  // the one document in the realm.
  v8::Local<v8::Context> context =
      v8::Context::New(isolate_, nullptr, document_->realm()->GlobalTemplate());
  // Windows of one origin and one world reach each other's globals, as
  // same-origin frames do; every other context keeps a token of its own,
  // so that V8 refuses its global to them.
  const std::string origin = PageWindows::EffectiveOriginOf(this);
  // A frame whose origin is "null" keeps V8's own token and so shares with nobody. For others the
  // token is origin, space, world id: world 7 of two same-origin frames can meet, while world 7
  // and world 8 cannot.
  if (origin != "null") {
    const std::string token = origin + " " + std::to_string(world_id);
    // V8 compares tokens by identity and not by their text. Internalizing makes equal strings one
    // object; two ordinary strings of the same text would keep same-origin windows apart.
    context->SetSecurityToken(
        v8::String::NewFromUtf8(isolate_, token.data(),
                                v8::NewStringType::kInternalized,
                                static_cast<int>(token.size()))
            .ToLocalChecked());
  }
  // Slots up to the embedder's first exist, empty unless the engine's.
  for (int slot = 0; slot <= kFirstEmbedderSlot; ++slot) {
    // Setting the slots also makes the context's embedder data long enough. FrameForContext looks
    // at that length before it reads a slot, and a null frame slot means that no frame owns the
    // context.
    context->SetAlignedPointerInEmbedderData(slot, nullptr);
  }
  context->SetAlignedPointerInEmbedderData(kFrameSlot, this);
  SetExecutionContextKind(context, ExecutionContextKind::kWindow);
  context->SetEmbedderData(kWorldSlot, v8::Integer::New(isolate_, world_id));
  // Comes before anything is installed, so that no code runs in the context without its policy.
  ApplyWorldEvalPolicy(this, world_id, context);
  // Entered in the map before the installing starts. Code that asks for the same world during it
  // gets this context back; without the entry it would begin building a second one.
  World& world = worlds_[world_id];
  world.context.Reset(isolate_, context);
  world.dom = std::make_unique<DomWorld>(
      document_->realm(), context, document_->window(),
      base::BindRepeating(&WebLocalFrame::ReportException,
                          base::Unretained(this)));
  world.dom->InstallInterfaces();
  RejectedPromises::WatchIsolate(isolate_);
  // Needs the world's console slot and its `dom`, which it looks up in worlds_, so it has to
  // follow both the entry and InstallInterfaces.
  InstallWindowGlobals(context, world_id);
  // Inline event handlers are compiled in the main world only, so one compiler per document is
  // enough.
  if (world_id == kMainWorldId) {
    InstallHandlerCompiler();
  }
  DevToolsAgent::ContextCreated(this, context, world_id);
  // Reported last: the client may make further worlds from here.
  client_->DidCreateScriptContext(context, world_id);
  return scope.Escape(context);
}

// Fills a new window context with its globals. An exception thrown while one is installed is
// caught here and does not reach the caller of EnsureWorld. Later installs may replace earlier
// names, so the order matters.
void WebLocalFrame::InstallWindowGlobals(v8::Local<v8::Context> context,
                                         int world_id) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::External> self = v8::External::New(isolate_, this);
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    global->Set(context, V8Text(isolate_, name), value).FromMaybe(false);
  };
  // Makes a native function whose data is an array of the frame and a number, which BoundData
  // takes apart again. Timer reads the number as its repeat flag, which is how setTimeout and
  // setInterval share one callback; ClearTimer ignores it.
  auto function = [&](v8::FunctionCallback callback, int data) {
    v8::Local<v8::Array> bound = v8::Array::New(isolate_, 2);
    bound->Set(context, 0, self).FromMaybe(false);
    bound->Set(context, 1, v8::Integer::New(isolate_, data)).FromMaybe(false);
    return v8::Function::New(context, callback, bound).ToLocalChecked();
  };
  set("window", global);
  set("self", global);
  set("setTimeout", function(&WebLocalFrame::Timer, 0));
  set("setInterval", function(&WebLocalFrame::Timer, 1));
  set("clearTimeout", function(&WebLocalFrame::ClearTimer, 0));
  set("clearInterval", function(&WebLocalFrame::ClearTimer, 0));
  World& world = worlds_[world_id];
  world.console = std::make_unique<PageConsole>(
      isolate_,
      base::BindRepeating(&WebLocalFrame::AddConsoleMessage,
                          base::Unretained(this)),
      url_.spec());
  world.console->Install(context);
  InstallEsBuiltins(context);
  dialogs_->Install(context);
  print_request_->Install(context);
  PageMicrotasks::Install(context);
  // These placeholders must be set before the installs below. Put later, they would cover the
  // working versions.
  for (const char* name : kFetchFamily) {
    set(name, v8::Function::New(context, &NotAvailable).ToLocalChecked());
  }
  // Every world's text and data globals and its fetch, each world's own
  // classes over the one frame loader. An isolated world's script (an
  // extension's, the runtime's) mostly uses none of them: there they are
  // made when it first reads one.
  const InstallTime time =
      world_id == kMainWorldId ? InstallTime::kNow : InstallTime::kOnFirstRead;
  PageData::Install(context, this, fetch_->LoadFunction(context), time);
  MessagePort::InstallMessageChannel(context);
  InstallWindowFunctions(context);
  animation_frames_->Install(context);
  InstallOriginGlobals(context);
  storage_->Install(context, world_id);
  windows_->Install(context, world_id);
  // The iframe element in the parent, as this world's wrapper of it.
  // The main world is one world across the frames of the page: its
  // frameElement is the parent's own wrapper.
  // None for a frame of another origin than its parent's: the element
  // would lead into the parent's document.
  v8::Local<v8::Value> frame_element =
      parent_ && PageWindows::EffectiveOriginOf(this) != "null" &&
              PageWindows::EffectiveOriginOf(this) ==
                  PageWindows::EffectiveOriginOf(parent_)
          ? FrameElementInParent()
          : v8::Local<v8::Value>();
  // Script reads null for a top frame, for a frame of another origin and whenever the lookup below
  // fails, as the web platform has it.
  v8::Local<v8::Value> own_frame_element = v8::Null(isolate_);
  if (!frame_element.IsEmpty() && world_id == kMainWorldId) {
    own_frame_element = frame_element;
  } else if (!frame_element.IsEmpty() && parent_) {
    // An isolated world may not be given the parent's main-world wrapper. The wrapper is first
    // traced back to the hidden element and then wrapped anew for this world. The parent's context
    // cannot be empty here, since frame_element was just made through it.
    v8::Local<v8::Context> parent_main = parent_->MainWorldScriptContext();
    DomWorld* parent_world = DomWorld::From(parent_main);
    v8::Local<v8::Object> hidden = parent_world
                                       ? parent_world->HiddenOf(frame_element)
                                       : v8::Local<v8::Object>();
    v8::Local<v8::Value> wrapper;
    if (!hidden.IsEmpty() &&
        worlds_[world_id].dom->ToWorld(hidden).ToLocal(&wrapper)) {
      own_frame_element = wrapper;
    }
  }
  set("frameElement", own_frame_element);
  // These belong to the page's own script. Isolated worlds do not get them from here.
  if (world_id == kMainWorldId) {
    workers_->InstallWorkerClass(context);
    notifications_->InstallNotificationClass(context);
    devices_->Install(context);
    service_workers_->Install(context);
    shared_workers_->Install(context);
    badge_->Install(context);
    web_ui_->Install(context);
  }
  file_system_access_->Install(context, world_id);
  permissions_->Install(context);
  indexed_db_->Install(context);
  xml_http_request_->Install(context, time);
  websockets_->Install(context, time);
  InstallLayoutObservers(context, time);
  InstallAbortSignalStatics(context);
  InstallBroadcastChannel(context);
  InstallCacheStorage(context, time);
  InstallPageGlobals(context);
  InstallPerformanceTimeline(context);
  InstallPageWebApis(context);
  InstallPageFormControls(context);
  InstallEditingCommands(context);
  InstallAdoptedSheets(context);
  // Else it comes with the world's crypto.
  if (time == InstallTime::kNow) {
    InstallSubtleCrypto(context);
  }
  InstallCanvas2d(context);
}

// Sets `origin` and `isSecureContext` as plain values when the world is made. An initial empty
// document with an inherited origin shows that one, while other documents show their own. Whether
// the context is secure is judged by url_ alone.
void WebLocalFrame::InstallOriginGlobals(v8::Local<v8::Context> context) {
  v8::Local<v8::Object> global = context->Global();
  global
      ->Set(context, V8Text(isolate_, "origin"),
            V8Text(isolate_, inherited_origin_.empty() ? DocumentOriginText()
                                                       : inherited_origin_))
      .FromMaybe(false);
  global
      ->Set(context, V8Text(isolate_, "isSecureContext"),
            v8::Boolean::New(isolate_, IsSecureContextUrl(url_)))
      .FromMaybe(false);
}

void WebLocalFrame::RunPageScripts() {
  // An initial empty document kept by its commit keeps its runner.
  if (!script_runner_) {
    // base::Unretained holds because the frame owns the runner, and Detach or the next full load
    // destroys it first.
    script_runner_ = std::make_unique<DocumentScriptRunner>(
        this, base::BindOnce(&WebLocalFrame::OnPageScriptsDone,
                             base::Unretained(this)));
  }
  script_runner_->Start();
}

// The other half of creating the document with post_events off: its events are posted only now, so
// listeners added by the page's scripts are there to hear them. A script may have taken the
// document away by then, hence the check.
void WebLocalFrame::OnPageScriptsDone() {
  // The runner stays with its document: its module map is the document's.
  if (document_) {
    document_->PostDocumentEvents();
  }
}

// Runs source in the page's own world and returns its last value in the caller's handle scope. The
// answer is empty without a document and also when the script fails; the failure itself goes
// through ReportException.
v8::Local<v8::Value> WebLocalFrame::ExecuteScript(std::string_view source) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = MainWorldScriptContext();
  if (context.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Value> result = RunInContext(context, source, url_.spec());
  return result.IsEmpty() ? v8::Local<v8::Value>() : scope.Escape(result);
}

// Like ExecuteScript, but for the given world, which is made if it does not exist. Errors of an
// isolated world reach the console and not the page's window.
v8::Local<v8::Value> WebLocalFrame::ExecuteScriptInIsolatedWorld(
    int world_id,
    std::string_view source) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = EnsureWorld(world_id);
  if (context.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Value> result = RunInContext(context, source, url_.spec());
  return result.IsEmpty() ? v8::Local<v8::Value>() : scope.Escape(result);
}

// Compiles and runs a source under the given name, which is what error messages show as its
// location. Exceptions stop at the try_catch here, so a caller sees only an empty result and need
// not clear anything.
v8::Local<v8::Value> WebLocalFrame::RunInContext(v8::Local<v8::Context> context,
                                                 std::string_view source,
                                                 const std::string& name) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::ScriptOrigin origin(isolate_, V8Text(isolate_, name));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, V8Text(isolate_, source), &origin)
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    // A terminated script is not reported: it was stopped from outside and threw no error of its
    // own.
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      ReportException(context, try_catch.Exception());
    }
    return {};
  }
  return scope.Escape(result);
}

// Reports in two stages: the page's window gets an error event first, and unless a listener
// cancels it the message goes to the console. An Error object reads like "Uncaught TypeError: x is
// not a function". Forming the text may run the thrown object's toString.
void WebLocalFrame::ReportException(v8::Local<v8::Context> context,
                                    v8::Local<v8::Value> exception) {
  const std::string message = "Uncaught " + TextOf(isolate_, exception);
  // Only the page's own errors reach its window; an isolated world's go
  // to the console alone.
  DomWorld* world = context.IsEmpty() || !FrameForContext(context) ||
                            WorldIdOfContext(context) != kMainWorldId
                        ? nullptr
                        : DomWorld::From(context);
  // reporting_error_ breaks a loop: an error listener that throws comes back here while the first
  // report is still under way. That second error skips the window and goes to the console, where
  // otherwise each report could cause the next.
  if (world && !reporting_error_) {
    // The window hears of it first; a listener may cancel the report.
    v8::HandleScope handle_scope(isolate_);
    reporting_error_ = true;
    std::string source = url_.spec();
    int line = 0;
    int column = 0;
    {
      v8::Context::Scope context_scope(context);
      v8::Local<v8::Message> details =
          v8::Exception::CreateMessage(isolate_, exception);
      if (!details.IsEmpty()) {
        source = TextOf(isolate_, details->GetScriptResourceName());
        line = details->GetLineNumber(context).FromMaybe(0);
        // V8 counts columns from 0 and the page expects them from 1, so an error at the start of a
        // line is told as column 1. Lines already start at 1.
        column = details->GetStartColumn(context).FromMaybe(0) + 1;
      }
    }
    v8::Local<v8::Value> error;
    bool cancelled = false;
    // The realm's script works on hidden objects, so the thrown value is translated first. If that
    // fails the window is not told and the console still gets the message.
    if (world->ToHidden(exception).ToLocal(&error)) {
      v8::Local<v8::Context> realm = world->realm()->context();
      v8::Context::Scope realm_scope(realm);
      v8::TryCatch try_catch(isolate_);
      v8::Local<v8::Value> argv[] = {world->hidden_window(),
                                     V8Text(isolate_, message),
                                     V8Text(isolate_, source),
                                     v8::Integer::New(isolate_, line),
                                     v8::Integer::New(isolate_, column),
                                     error};
      v8::Local<v8::Value> answer;
      // Only an answer of exactly true counts as cancelled. A failed call leaves the report to go
      // on to the console.
      cancelled = world->realm()->Call("fireError", 6, argv).ToLocal(&answer) &&
                  answer->IsTrue();
    }
    reporting_error_ = false;
    if (cancelled) {
      return;
    }
  }
  int line = 0;
  std::string source = url_.spec();
  if (!context.IsEmpty()) {
    v8::HandleScope handle_scope(isolate_);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Message> details =
        v8::Exception::CreateMessage(isolate_, exception);
    if (!details.IsEmpty()) {
      line = details->GetLineNumber(context).FromMaybe(0);
      const std::string name =
          TextOf(isolate_, details->GetScriptResourceName());
      // An unnamed script has an undefined resource name, which TextOf turns into the text
      // "undefined". The document's address is kept in that case, as it is for an empty name.
      if (!name.empty() && name != "undefined") {
        source = name;
      }
    }
  }
  AddConsoleMessage(ConsoleMessageLevel::kError, message, line, source);
}

// Asks the realm for the time the document's performance clock starts from; AnimationFrames takes
// it through a callback. Answers 0 when there is no document or the realm gives no number.
double WebLocalFrame::PerformanceOrigin() {
  if (!document_) {
    return 0;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document_->window()};
  v8::Local<v8::Value> origin;
  if (!document_->realm()
           ->Call("performanceOrigin", 1, argv)
           .ToLocal(&origin) ||
      !origin->IsNumber()) {
    return 0;
  }
  return origin.As<v8::Number>()->Value();
}

// Applies to this frame only and wins over what SetIsolatedWorldInfoForProcess sets for the same
// id.
void WebLocalFrame::SetIsolatedWorldInfo(int world_id,
                                         const WebIsolatedWorldInfo& info) {
  world_infos_[world_id] = info;
}

namespace {

// Made on first use and never destroyed, so lookups do not depend on the order in which things are
// torn down at exit.
std::map<int, WebIsolatedWorldInfo>& ProcessWorldInfos() {
  static base::NoDestructor<std::map<int, WebIsolatedWorldInfo>> infos;
  return *infos;
}

}  // namespace

// static
void WebLocalFrame::SetIsolatedWorldInfoForProcess(
    int world_id,
    const WebIsolatedWorldInfo& info) {
  ProcessWorldInfos()[world_id] = info;
}

// Looks at the frame's own entry first and then at the process-wide one; null if neither exists.
// The pointer leads into the map, so the caller does not own it, and a later setting for the same
// id shows through it.
const WebIsolatedWorldInfo* WebLocalFrame::GetIsolatedWorldInfo(
    int world_id) const {
  if (auto found = world_infos_.find(world_id); found != world_infos_.end()) {
    return &found->second;
  }
  auto found = ProcessWorldInfos().find(world_id);
  return found == ProcessWorldInfos().end() ? nullptr : &found->second;
}

// static
WebLocalFrame* WebLocalFrame::FrameForContext(v8::Local<v8::Context> context) {
  // Contexts made elsewhere may have fewer embedder fields, and reading a missing one is an error
  // in V8, so the count is checked first. A context that outlives its world also answers null,
  // because ReleaseContexts clears its slot.
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <=
                               static_cast<uint32_t>(kWorldSlot)) {
    return nullptr;
  }
  return static_cast<WebLocalFrame*>(
      context->GetAlignedPointerFromEmbedderData(kFrameSlot));
}

// static
int WebLocalFrame::WorldIdOfContext(v8::Local<v8::Context> context) {
  // -1 stands for a context that no frame owns, or that carries no integer id.
  if (!FrameForContext(context)) {
    return -1;
  }
  v8::Local<v8::Value> world = context->GetEmbedderData(kWorldSlot);
  return world->IsInt32() ? world.As<v8::Int32>()->Value() : -1;
}

// static
ScriptContextKind WebLocalFrame::KindOfContext(v8::Local<v8::Context> context) {
  // There is no third answer. A context that belongs to no frame is still told as one of these
  // two, so check FrameForContext first where that matters.
  return WorldIdOfContext(context) == kMainWorldId
             ? ScriptContextKind::kMainWorld
             : ScriptContextKind::kIsolatedWorld;
}

// static
v8::Local<v8::Object> WebLocalFrame::WrapperInWorld(
    v8::Local<v8::Context> source,
    v8::Local<v8::Object> value,
    v8::Local<v8::Context> destination) {
  // Gives another world's wrapper of the same element: wrapper, then hidden object, then the
  // destination's wrapper. Both contexts must still belong to a frame and share one realm, which
  // means the same document; otherwise the result is empty.
  DomWorld* source_world =
      FrameForContext(source) ? DomWorld::From(source) : nullptr;
  DomWorld* destination_world =
      FrameForContext(destination) ? DomWorld::From(destination) : nullptr;
  if (!source_world || !destination_world ||
      source_world->realm() != destination_world->realm()) {
    return {};
  }
  v8::Local<v8::Object> hidden = source_world->HiddenOf(value);
  // The window is refused although it has a hidden object, since each world has a global of its
  // own.
  if (hidden.IsEmpty() || hidden == source_world->hidden_window()) {
    return {};
  }
  DocumentRealm* realm = source_world->realm();
  const int index = realm->InterfaceOf(hidden);
  // Only objects whose interface derives from the element interface pass. A negative index means
  // the object has no known interface.
  if (index < 0 || !realm->Derives(index, realm->element_interface())) {
    return {};
  }
  return destination_world->Wrap(hidden, index);
}

// Gives the realm a function that turns the text of an inline handler into a main-world function.
// The frame is reached through an internal field of `cell` and not bound directly, so that
// ReleaseContexts can cut the link while the realm still holds the function.
void WebLocalFrame::InstallHandlerCompiler() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> compile;
  if (!document_->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell) ||
      !v8::Function::New(realm, &WebLocalFrame::CompileHandler, cell)
           .ToLocal(&compile)) {
    return;
  }
  // Set before the function is handed to the realm, which may call it at once for handlers already
  // in the document.
  cell->SetAlignedPointerInInternalField(0, this);
  compiler_cell_.Reset(isolate_, cell);
  v8::Local<v8::Value> argv[] = {document_->document(), compile};
  document_->realm()->Call("setHandlerCompiler", 2, argv).IsEmpty();
}

// static
void WebLocalFrame::CompileHandler(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Called by the realm with a handler's source text. Returning without a value, as for missing
  // text or a failed compile, leaves the realm with undefined.
  v8::Isolate* isolate = info.GetIsolate();
  auto* frame = static_cast<WebLocalFrame*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The frame is null once ReleaseContexts has cleared the cell. Handlers are page script as well,
  // so they are not compiled where page scripts are not allowed.
  if (!frame || !frame->document_ || info.Length() < 1 ||
      !info[0]->IsString() || !frame->PageScriptsAllowed()) {
    return;
  }
  v8::Local<v8::Context> context = frame->MainWorldScriptContext();
  DomWorld* world = context.IsEmpty() ? nullptr : DomWorld::From(context);
  if (!world) {
    return;
  }
  v8::Local<v8::Function> handler;
  // Kept outside the block so that the error is reported after its TryCatch has closed. The report
  // can run the page's own error listeners, which should not run under a catch meant for the
  // compile.
  v8::Local<v8::Value> thrown;
  {
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::ScriptOrigin origin(isolate, V8Text(isolate, frame->url_.spec()));
    v8::ScriptCompiler::Source source(info[0].As<v8::String>(), origin);
    v8::Local<v8::String> parameters[] = {V8Text(isolate, "event")};
    // The text becomes the body of a function with one parameter, `event`. A handler such as
    // "return check(event)" is therefore valid, though it would not be as a script.
    if (!v8::ScriptCompiler::CompileFunction(context, &source, 1, parameters, 0,
                                             nullptr)
             .ToLocal(&handler)) {
      thrown = try_catch.Exception();
    }
  }
  if (handler.IsEmpty()) {
    // A handler that does not compile is the page's error.
    if (!thrown.IsEmpty()) {
      frame->ReportException(context, thrown);
    }
    return;
  }
  v8::Local<v8::Value> hidden;
  // The realm gets the hidden counterpart of the handler and never the main-world function itself.
  if (world->ToHidden(handler).ToLocal(&hidden)) {
    info.GetReturnValue().Set(hidden);
  }
}

// Shared by LoadDocument, Detach and the destructor, so it may run several times. Sources of later
// callbacks, such as timers, animation frames and workers, stop first; the helpers are reset next,
// and the worlds go last. Callers must reset document_ afterwards, as the worlds are built over
// its realm.
void WebLocalFrame::ReleaseContexts() {
  if (!compiler_cell_.IsEmpty()) {
    v8::HandleScope handle_scope(isolate_);
    // The realm's compile function shares this cell and may still be called. Clearing the field
    // makes CompileHandler return early where it would otherwise use a frame that has moved on.
    compiler_cell_.Get(isolate_)->SetAlignedPointerInInternalField(0, nullptr);
    compiler_cell_.Reset();
  }
  timers_.ClearAll();
  animation_frames_->ClearAll();
  rejected_promises_->Reset();
  workers_->TerminateAll();
  notifications_->Reset();
  permissions_->Reset();
  devices_->Reset();
  service_workers_->Reset();
  shared_workers_->Reset();
  badge_->Reset();
  web_ui_->Reset();
  dialogs_->Reset();
  print_request_->Reset();
  storage_->Reset();
  windows_->Reset();
  indexed_db_->Reset();
  fetch_->Reset();
  navigation_->Reset();
  cookie_->Reset();
  file_chooser_->Reset();
  form_fields_->Reset();
  file_system_access_->Reset();
  xml_http_request_->Reset();
  websockets_->Reset();
  PageData::ReleaseObjectUrls(this);
  // Isolated worlds first: they may refer to the main world's nodes.
  while (!worlds_.empty()) {
    // The end is looked up anew each round and the loop runs until the map is empty, so a world
    // made by the client's callback during the release is taken down too.
    auto last = std::prev(worlds_.end());
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = last->second.context.Get(isolate_);
    const int world_id = last->first;
    // The client is told while the frame slot is still set, so FrameForContext and
    // WorldIdOfContext work in its callback. After the slot is cleared below, script that still
    // holds the context no longer leads to this frame.
    client_->WillReleaseScriptContext(context, world_id);
    DevToolsAgent::ContextReleased(context);
    context->SetAlignedPointerInEmbedderData(kFrameSlot, nullptr);
    last->second.dom.reset();
    worlds_.erase(world_id);
  }
}

void WebLocalFrame::DidCreateChildFrame(const ChildFrame& frame) {
  if (document_observer_ && document_) {
    // The iframe's own policy goes first, for the navigation its frame's
    // making starts.
    const std::vector<ChildFrame>& frames = document_->child_frames();
    // The index can be worked out only if `frame` is an element of the document's own list: the
    // third entry lies two past the front and gives 2. For an object from elsewhere no policy is
    // sent.
    if (!frames.empty() && &frame >= &frames.front() &&
        &frame <= &frames.back()) {
      const size_t index = static_cast<size_t>(&frame - &frames.front());
      const std::string policy = ChildFrameReferrerPolicy(this, index);
      if (!policy.empty()) {
        document_observer_->DidSetChildFrameReferrerPolicy(
            static_cast<int>(index), policy);
      }
    }
  }
  if (document_observer_) {
    document_observer_->DidCreateChildFrame(frame);
  }
}

void WebLocalFrame::DescribeChildFrameNow(int index, const ChildFrame& frame) {
  // An initial empty document (or the about:blank one that kept it) stops
  // answering to other frames as soon as its frame is sent elsewhere.
  if (frame.srcdoc || frame.url.spec() != "about:blank") {
    for (WebLocalFrame* child : windows_->ChildFrames()) {
      // An empty inherited_origin_ means the child shows an origin of its own, and it is left
      // alone. The text "null" is not empty, so it counts as an opaque origin that was set.
      if (child->index_in_parent() == index &&
          !child->inherited_origin_.empty()) {
        child->inherited_origin_ = "null";
      }
    }
  }
  if (document_observer_) {
    document_observer_->DescribeChildFrameNow(index, frame);
  }
}

void WebLocalFrame::DidChangeChildFrameSource(int index, const GURL& url) {
  // The frame's own document navigates, as its location would; one in
  // another renderer, or still without its first document, is asked to
  // through the browser (the newest navigation wins there), as is one
  // the browser has not named yet.
  for (WebLocalFrame* child : windows_->ChildFrames()) {
    if (child->index_in_parent() == index && child->document()) {
      // This child still shows its initial document and has no id from the browser, so the loop
      // ends and the request takes the browser's way below.
      if (child->on_initial_empty_document_ &&
          child->windows_->self_id() == 0) {
        break;
      }
      windows_->NavigateTarget(child, url);
      return;
    }
  }
  PageNavigationRequest request;
  request.url = url;
  request.referrer_policy =
      ChildFrameReferrerPolicy(this, static_cast<size_t>(index));
  // Child frames are addressed by negative numbers: index 0 becomes -1 and index 2 becomes -3. The
  // extra -1 keeps the first child off 0, which stands for no id elsewhere here.
  windows_->NavigateRemoteWindow(-1 - index, request);
}

void WebLocalFrame::DidChangeChildFrameSrcdoc(int index,
                                              const std::string& srcdoc) {
  // The browser keeps the frame's srcdoc and loads it.
  if (document_observer_) {
    document_observer_->DidChangeChildFrameSrcdoc(index, srcdoc);
  }
}

void WebLocalFrame::DidChangeChildFrameSandbox(
    int index,
    const std::optional<std::string>& sandbox) {
  if (document_observer_) {
    document_observer_->DidChangeChildFrameSandbox(index, sandbox);
  }
}

// Keeps the children's indices in step with the iframes left in the document. Removing index 1 of
// 0, 1, 2 marks that frame as removed and moves the last from 2 to 1. DidRemoveChildFrame finds
// the frame by its mark afterwards, because by then the old index may belong to another child.
void WebLocalFrame::WillRemoveChildFrame(int index) {
  // The frame answers to no place until the browser drops it.
  for (WebLocalFrame* child : windows_->ChildFrames()) {
    if (child->index_in_parent() == index) {
      child->set_index_in_parent(kRemovedFromParent);
    } else if (child->index_in_parent() > index) {
      child->set_index_in_parent(child->index_in_parent() - 1);
    }
  }
}

void WebLocalFrame::DidRemoveChildFrame(int index) {
  // The taken-out frames' documents unload as their iframes leave; the
  // browser then drops the frames.
  for (WebLocalFrame* child : windows_->ChildFrames()) {
    if (child->index_in_parent() == kRemovedFromParent) {
      child->navigation_->Unload();
    }
  }
  if (document_observer_) {
    document_observer_->DidRemoveChildFrame(index);
  }
}

void WebLocalFrame::DidReceiveTitle(const std::string& title) {
  if (document_observer_) {
    document_observer_->DidReceiveTitle(title);
  }
}

void WebLocalFrame::DidChangeThemeColor(std::optional<uint32_t> argb) {
  if (document_observer_) {
    document_observer_->DidChangeThemeColor(argb);
  }
}

void WebLocalFrame::DidFinishDocumentLoad() {
  // The scripts of the document's end may replace the document or drop
  // the frame; the observer then hears nothing of the old one.
  base::WeakPtr<WebLocalFrame> self = weak_factory_.GetWeakPtr();
  client_->RunScriptsAtDocumentEnd();
  // `self` is null if the frame is gone and also if only its document was replaced, since a full
  // LoadDocument invalidates the weak pointers.
  if (self && document_observer_) {
    document_observer_->DidFinishDocumentLoad();
  }
}

void WebLocalFrame::DidUpdateFaviconUrls(const std::vector<FaviconUrl>& icons) {
  if (document_observer_) {
    document_observer_->DidUpdateFaviconUrls(icons);
  }
}

// Runs document-idle scripts, fires load at the iframe, then lets the parent's own load go on.
// Each step can run script that replaces the document or drops the frame, so `self` is tested
// again before the next.
void WebLocalFrame::DidFinishLoad() {
  base::WeakPtr<WebLocalFrame> self = weak_factory_.GetWeakPtr();
  client_->RunScriptsAtDocumentIdle();
  if (self) {
    windows_->FireLoadAtFrameElement();
  }
  // The iframe's load first, then the parent's own may follow.
  if (self && parent_ && parent_->document() && index_in_parent_ >= 0) {
    // The parent's document holds back its load for this child. Without this call it would go on
    // waiting.
    parent_->document()->ReleaseChildLoad(
        static_cast<size_t>(index_in_parent_));
  }
  // The page's drag regions, from its first whole layout.
  if (self) {
    ReportAppRegions(this);
  }
  if (self && document_observer_) {
    document_observer_->DidFinishLoad();
  }
}

void WebLocalFrame::DidAddNetworkHints(const std::vector<NetworkHint>& hints) {
  network_hints_->SendHints(hints);
}

void WebLocalFrame::RequestNavigation(const GURL& url,
                                      NavigationPolicy policy) {
  if (document_observer_) {
    document_observer_->RequestNavigation(url, policy);
  }
}

// A sandbox that forbids downloads makes this do nothing, and the caller is not told.
// RequestOpenWindow treats refused popups the same way.
void WebLocalFrame::RequestDownload(const GURL& url,
                                    const std::string& suggested_name) {
  if (document_observer_ && !SandboxRefusesDownload()) {
    document_observer_->RequestDownload(url, suggested_name);
  }
}

void WebLocalFrame::RequestOpenWindow(const GURL& url,
                                      const std::string& frame_name,
                                      const std::string& features) {
  if (document_observer_ && !SandboxRefusesPopup(url)) {
    document_observer_->RequestOpenWindow(url, frame_name, features);
  }
}

void WebLocalFrame::RequestClose() {
  if (document_observer_) {
    document_observer_->RequestClose();
  }
}

// Answers the new window's id, or 0 if the sandbox refuses or nobody can open one. Before there is
// an observer, the initial empty document's delegate takes the request, so a window just opened
// can already open others.
int32_t WebLocalFrame::OpenWindowFromScript(const GURL& url,
                                            const std::string& frame_name,
                                            const std::string& features) {
  PageDocumentDelegate* delegate = document_observer_ ? document_observer_
                                   : on_initial_empty_document_
                                       ? initial_document_delegate_
                                       : nullptr;
  return delegate && !SandboxRefusesPopup(url)
             ? delegate->OpenWindowFromScript(url, frame_name, features)
             : 0;
}

std::string WebLocalFrame::DocumentCookie() {
  return document_observer_ ? document_observer_->DocumentCookie()
                            : std::string();
}

void WebLocalFrame::SetDocumentCookie(const std::string& line) {
  if (document_observer_) {
    document_observer_->SetDocumentCookie(line);
  }
}

// Lists the worlds that exist and, unlike EnsureWorld, makes none. The handles belong to the
// caller's handle scope, which must be open for as long as the list is used.
std::vector<v8::Local<v8::Context>> WebLocalFrame::WorldContexts() {
  std::vector<v8::Local<v8::Context>> contexts;
  for (const auto& [id, world] : worlds_) {
    if (!world.context.IsEmpty()) {
      contexts.push_back(world.context.Get(isolate_));
    }
  }
  return contexts;
}

void WebLocalFrame::BroadcastMessage(const std::string& name,
                                     const std::string& data) {
  if (document_observer_) {
    document_observer_->BroadcastMessage(name, data);
  }
}

// True only means that the request was sent, not that a lock was granted. On false no answer will
// come, so the caller has to settle the request itself.
bool WebLocalFrame::AskBrowserWebLock(uint32_t id,
                                      const std::vector<std::string>& items) {
  if (!document_observer_) {
    return false;
  }
  document_observer_->SendWebLock(id, items);
  return true;
}

void WebLocalFrame::DidChangeDedicatedWorker(int id,
                                             bool started,
                                             const GURL& url,
                                             const std::string& name,
                                             bool waiting) {
  if (document_observer_) {
    document_observer_->DidChangeDedicatedWorker(id, started, url, name,
                                                 waiting);
  }
}

void WebLocalFrame::PostWindowMessage(int32_t target,
                                      const std::string& target_origin,
                                      const std::string& data,
                                      std::vector<MessagePortChannel> ports) {
  if (document_observer_) {
    document_observer_->PostWindowMessage(target, target_origin, data,
                                          std::move(ports));
  }
}

void WebLocalFrame::NavigateWindow(int32_t target,
                                   const PageNavigationRequest& request) {
  if (document_observer_) {
    document_observer_->NavigateWindow(target, request);
  }
}

// Target 0 is this window itself. If it has no observer yet, its opener is asked to close it by
// the id it knows it under. That goes one step at most: the opener is called with an id other than
// 0, so it does not pass the request further.
void WebLocalFrame::CloseWindow(int32_t target) {
  if (document_observer_) {
    document_observer_->CloseWindow(target);
    return;
  }
  // A window the browser has not named here yet closes through its opener.
  WebLocalFrame* opener = windows_->OpenerFrame();
  if (target == 0 && opener && opener != this && windows_->self_id() != 0) {
    opener->CloseWindow(windows_->self_id());
  }
}

void WebLocalFrame::OnWindowNotice(uint32_t notice,
                                   int32_t window,
                                   const std::string& origin,
                                   const std::string& data) {
  windows_->OnNotice(notice, window, origin, data);
}

void WebLocalFrame::OnWindowMessage(int32_t window,
                                    const std::string& origin,
                                    const std::string& data,
                                    std::vector<MessagePortChannel> ports) {
  windows_->OnMessage(window, origin, data, std::move(ports));
}

void WebLocalFrame::BeforeUnloadAnswered(bool proceed) {
  if (document_observer_) {
    document_observer_->BeforeUnloadAnswered(proceed);
  }
}

void WebLocalFrame::RequestPageNavigation(
    const PageNavigationRequest& request) {
  // A window its opener just opened may navigate before the browser
  // adopts it: its initial document's delegate carries the request.
  PageDocumentDelegate* delegate = document_observer_ ? document_observer_
                                   : on_initial_empty_document_
                                       ? initial_document_delegate_
                                       : nullptr;
  if (delegate) {
    delegate->RequestPageNavigation(request);
  }
}

void WebLocalFrame::DidNavigateSameDocument(const GURL& url,
                                            SameDocumentKind kind,
                                            const std::string& state) {
  // Only the address changes; document and worlds stay. It is stored before the observer hears of
  // it, so that scripts compiled and errors reported from then on carry the new address.
  url_ = url;
  if (document_observer_) {
    document_observer_->DidNavigateSameDocument(url, kind, state);
  }
}

void WebLocalFrame::RequestHistoryTraversal(int offset) {
  if (document_observer_) {
    document_observer_->RequestHistoryTraversal(offset);
  }
}

void WebLocalFrame::DidChangeBeforeUnloadListeners(bool has_listeners) {
  if (document_observer_) {
    document_observer_->DidChangeBeforeUnloadListeners(has_listeners);
  }
}

void WebLocalFrame::EnterFullscreen() {
  if (document_observer_) {
    document_observer_->EnterFullscreen();
  }
}

// Both listeners get the message, but the client's version carries neither line nor source. Page
// console calls and reported exceptions both end up here.
void WebLocalFrame::AddConsoleMessage(ConsoleMessageLevel level,
                                      const std::string& message,
                                      int line,
                                      const std::string& source) {
  client_->DidAddConsoleMessage(level, message);
  if (document_observer_) {
    document_observer_->AddConsoleMessage(level, message, line, source);
  }
}

void WebLocalFrame::DraggableRegionsChanged(
    const std::vector<DraggableRegion>& regions) {
  if (document_observer_) {
    document_observer_->DraggableRegionsChanged(regions);
  }
}

namespace {

// The frame and the number bound to a window function.
std::pair<WebLocalFrame*, int> BoundData(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // The layout has to match the array built in InstallWindowGlobals: the frame as an External at
  // 0, the number at 1.
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  v8::Local<v8::Value> frame = bound->Get(context, 0).ToLocalChecked();
  v8::Local<v8::Value> number = bound->Get(context, 1).ToLocalChecked();
  return {static_cast<WebLocalFrame*>(frame.As<v8::External>()->Value()),
          number.As<v8::Int32>()->Value()};
}

}  // namespace

// static
void WebLocalFrame::Timer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [frame, repeats] = BoundData(info);
  v8::Isolate* isolate = info.GetIsolate();
  // Only a function can be scheduled. Anything else, a string of code included, sets no timer and
  // gets the id 0.
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    info.GetReturnValue().Set(0);
    return;
  }
  int delay = 0;
  // A missing delay, or one that is not a number, counts as 0, and so does a negative one.
  // Fractions are cut off: 16.7 becomes 16.
  if (info.Length() > 1 && info[1]->IsNumber()) {
    delay = std::max(0, static_cast<int>(info[1].As<v8::Number>()->Value()));
  }
  const int id =
      frame->timers_.Set(isolate->GetCurrentContext(),
                         info[0].As<v8::Function>(), delay, repeats != 0);
  info.GetReturnValue().Set(id);
}

// static
void WebLocalFrame::ClearTimer(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto [frame, unused] = BoundData(info);
  // clearTimeout and clearInterval are this same function, so either one clears both kinds of
  // timer. A value that is not a 32-bit integer is ignored without an error.
  if (info.Length() > 0 && info[0]->IsInt32()) {
    frame->timers_.Clear(info[0].As<v8::Int32>()->Value());
  }
}

// How long an activation lets the page do what needs one.
constexpr base::TimeDelta kActivationLifespan = base::Seconds(5);

// A user's action in a frame also counts for each of its local ancestors, all with the same time,
// but not for its siblings or children.
void WebLocalFrame::NotifyUserActivation() {
  const base::TimeTicks now = base::TimeTicks::Now();
  for (WebLocalFrame* frame = this; frame; frame = frame->Parent()) {
    frame->has_been_active_ = true;
    frame->last_activation_ = now;
  }
}

// True for less than five seconds after the last activation: after 4 seconds it still holds, at
// exactly 5 it does not. has_been_active_ is tested first so that a frame never activated is not
// judged by a time that was never set.
bool WebLocalFrame::HasTransientUserActivation() const {
  return has_been_active_ &&
         base::TimeTicks::Now() - last_activation_ < kActivationLifespan;
}

}  // namespace blink
