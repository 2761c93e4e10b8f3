/*
 * Gives page scripts the window-level API (open, close, postMessage, opener, parent, top,
 * contentWindow) and carries the browser's notices back into the page. Install puts callbacks on a
 * world's global; each callback carries a serial number that FromData turns back into a live
 * PageWindows, or null once the page has gone. Windows are named by number: 0 is the object's own
 * window, positive values are ids from the browser, and negative ones stand for a child frame by
 * its place. WindowFor decides whether a script gets a real global, a lasting forwarder or a
 * restricted proxy for such a number. In the other direction OnNotice stores ids and closed
 * windows, and hands messages to DispatchMessage, which fires them in the main world.
 */
#include "platform/blink/renderer/page_windows.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-value-serializer.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/blink/renderer/broadcast_channels.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_web_apis.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// The browser's notices (`content::mojom::WindowNotice`).
constexpr uint32_t kFrameIdsNotice = 0;
constexpr uint32_t kMessageNotice = 1;
constexpr uint32_t kClosedNotice = 2;
constexpr uint32_t kFrameTokenNotice = 3;
constexpr uint32_t kChildLoadNotice = 4;
constexpr uint32_t kDocumentFactsNotice = 5;
constexpr uint32_t kBroadcastNotice = 6;
constexpr uint32_t kWebLockNotice = 7;

// Raw pointers are enough here because the constructor adds each entry and the destructor removes
// it. The key is a double so that it fits in a JavaScript number unchanged. Serials grow, so
// walking the map visits the windows in order of creation.
std::map<double, PageWindows*>& LiveWindows() {
  static std::map<double, PageWindows*> windows;
  return windows;
}

// Starts at 1 and does not reuse a value, so a callback that outlives its page finds no entry
// instead of reaching a newer page.
double NextSerial() {
  static double next = 0;
  return ++next;
}

v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return gin::StringToV8(isolate, text);
}

// The conversion can run page script through toString. When it fails, the text pointer is null and
// the result is an empty string. Passing the length keeps embedded zero characters.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Builds the error with the DOMException constructor found on the context's global, so script sees
// an instance of its own world's class. When that is missing or fails, a plain Error with the same
// message is thrown and the name is lost.
void ThrowDomException(v8::Isolate* isolate,
                       v8::Local<v8::Context> context,
                       const char* name,
                       const std::string& message) {
  v8::Local<v8::Value> constructor;
  // The DOMException constructor takes the message first and the name second, the reverse of this
  // function's parameters.
  v8::Local<v8::Value> argv[] = {Text(isolate, message), Text(isolate, name)};
  v8::Local<v8::Object> error;
  if (context->Global()
          ->Get(context, Text(isolate, "DOMException"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&error)) {
    isolate->ThrowException(error);
    return;
  }
  isolate->ThrowException(v8::Exception::Error(Text(isolate, message)));
}

// The structured clone of the web for messages between windows: what
// cannot be cloned throws the standard DataCloneError. False with it
// thrown.
bool CloneToBytes(v8::Isolate* /*isolate*/,
                  v8::Local<v8::Context> context,
                  v8::Local<v8::Value> value,
                  std::string* bytes) {
  std::vector<uint8_t> written;
  if (!SerializeValue(context, value, "Failed to execute 'postMessage': ",
                      HostRecords::kShared, &written)) {
    return false;
  }
  // The string is only a byte container here: it may hold zero bytes and is not text, so it must
  // be handled by length.
  bytes->assign(written.begin(), written.end());
  return true;
}

// Null when the bytes do not read.
v8::Local<v8::Value> CloneFromBytes(v8::Isolate* isolate,
                                    v8::Local<v8::Context> context,
                                    const std::string& bytes) {
  v8::Local<v8::Value> value;
  if (!DeserializeValue(context, reinterpret_cast<const uint8_t*>(bytes.data()),
                        bytes.size())
           .ToLocal(&value)) {
    // A receiver cannot tell this null from one that was really posted, since DispatchMessage
    // delivers either as the event's data.
    return v8::Null(isolate);
  }
  return value;
}

}  // namespace

// The object can be found by serial from here on, though its frame may have no document yet. That
// is why the lookups below test document() as well as the map entry.
PageWindows::PageWindows(WebLocalFrame* frame)
    : frame_(frame), serial_(NextSerial()) {
  LiveWindows()[serial_] = this;
}

// Functions and proxies made for this page may still be held by scripts. With the entry gone,
// FromData gives them null instead of a dangling pointer.
PageWindows::~PageWindows() {
  LiveWindows().erase(serial_);
}

// static
std::vector<WebLocalFrame*> PageWindows::LiveFrames() {
  // A copy of the list, so later changes to the map do not disturb a caller's loop. Frames without
  // a document are included, unlike in LocalFrameWithId.
  std::vector<WebLocalFrame*> frames;
  for (const auto& [serial, windows] : LiveWindows()) {
    frames.push_back(windows->frame_);
  }
  return frames;
}

// Drops the closed ids and the forwarders with their contexts. The ids from the browser, the name
// and opened_ stay as they are, so WindowFor still recognises a window that was opened before the
// reset.
void PageWindows::Reset() {
  closed_.clear();
  forwarders_.clear();
  forwarder_contexts_.clear();
}

// static
PageWindows* PageWindows::FromSerial(double serial) {
  // Null both for a serial whose page is gone and for a live one whose frame has no document at
  // the moment.
  auto found = LiveWindows().find(serial);
  return found == LiveWindows().end() || !found->second->frame_->document()
             ? nullptr
             : found->second;
}

// static
PageWindows* PageWindows::FromData(
    const v8::FunctionCallbackInfo<v8::Value>& info,
    int32_t* target) {
  // The data must be an array of serial and target, in that order; the cast is unchecked, so any
  // callback that calls this has to be bound that way. Install adds a world id as a third element
  // and MakeProxy does not, and neither difference matters here. On a null result *target is left
  // untouched, which is why callers set it first.
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> serial;
  v8::Local<v8::Value> window;
  if (!data->Get(context, 0).ToLocal(&serial) ||
      !data->Get(context, 1).ToLocal(&window) || !serial->IsNumber() ||
      !window->IsInt32()) {
    return nullptr;
  }
  auto found = LiveWindows().find(serial.As<v8::Number>()->Value());
  if (found == LiveWindows().end() || !found->second->frame_->document()) {
    return nullptr;
  }
  *target = window.As<v8::Int32>()->Value();
  return found->second;
}

// static
WebLocalFrame* PageWindows::LocalFrameWithId(int32_t id) {
  // Zero and negative numbers are not browser ids. Without this test, 0 would match a frame whose
  // self_id_ has not arrived yet.
  if (id <= 0) {
    return nullptr;
  }
  for (const auto& [serial, windows] : LiveWindows()) {
    if (windows->self_id_ == id && windows->frame_->document()) {
      return windows->frame_;
    }
  }
  return nullptr;
}

// static
std::string PageWindows::EffectiveOriginOf(WebLocalFrame* frame) {
  // The sandbox is tested first, so a sandboxed frame is opaque even if it has an inherited
  // origin. An inherited origin in turn comes before anything derived from the URL.
  if (frame->IsSandboxed(WebSandboxFlags::kOrigin)) {
    return "null";
  }
  if (!frame->inherited_origin().empty()) {
    return frame->inherited_origin();
  }
  WebLocalFrame* current = frame;
  // An about: document, or one without a valid URL, takes the origin of its nearest ancestor that
  // has a real one. For example, an about:blank frame inside an about:srcdoc frame inside an https
  // page climbs two steps and gets the https origin. A frame with no local parent stops at itself.
  while (current->Parent() && (!current->GetDocumentUrl().is_valid() ||
                               current->GetDocumentUrl().SchemeIs("about"))) {
    current = current->Parent();
  }
  return current->DocumentOriginText();
}

// Origins are compared as serialized text. All opaque origins read "null", so that value has to be
// excluded: otherwise two unrelated sandboxed frames would count as the same origin. As a result
// an opaque frame is not even same-origin with itself.
bool PageWindows::SameOriginWith(WebLocalFrame* other) const {
  const std::string own = EffectiveOriginOf(frame_);
  return other && other->document() && own != "null" &&
         own == EffectiveOriginOf(other);
}

// Fills one world's global with the window members. The callbacks are static and find their page
// through the bound data, so nothing installed here keeps a pointer to this object.
void PageWindows::Install(v8::Local<v8::Context> context, int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  // Reading the iframe constructor and its prototype below can throw; the exception stays in this
  // function and does not reach the caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = context->Global();
  // Binds the serial, the target number and the world id. The first two positions are what
  // FromData reads, so their order must not change.
  auto bound = [&](v8::FunctionCallback callback, int32_t target) {
    v8::Local<v8::Value> data[] = {v8::Number::New(isolate, serial_),
                                   v8::Integer::New(isolate, target),
                                   v8::Integer::New(isolate, world_id)};
    return v8::Function::New(context, callback,
                             v8::Array::New(isolate, data, 3))
        .ToLocalChecked();
  };
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    global->Set(context, Text(isolate, name), bound(callback, 0))
        .FromMaybe(false);
  };
  // The attributes leave the property configurable, and SetOpener relies on that when it redefines
  // `opener` as a plain value. Without a setter the property is read-only: an assignment is
  // ignored, or throws in strict mode.
  auto accessor = [&](v8::Local<v8::Object> object, const char* name,
                      v8::FunctionCallback getter, v8::FunctionCallback setter,
                      int32_t target) {
    object->SetAccessorProperty(
        Text(isolate, name), bound(getter, target),
        setter ? bound(setter, target) : v8::Local<v8::Function>(), v8::None);
  };
  method("open", &PageWindows::Open);
  method("close", &PageWindows::Close);
  method("postMessage", &PageWindows::PostMessage);
  method("focus", &PageWindows::Focus);
  // As browsers do, a script cannot take its window's focus away.
  method("blur", &PageWindows::Nothing);
  // A page's own window is never closed while its scripts run; one of
  // this renderer that another window reached is once its frame went.
  global->SetAccessorProperty(
      Text(isolate, "closed"),
      bound(
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            int32_t unused = 0;
            PageWindows* self = FromData(info, &unused);
            // Close sets closing_ before the browser has acted, so a script that calls close()
            // reads true right afterwards.
            info.GetReturnValue().Set(!self || self->closing_);
          },
          0));
  accessor(global, "opener", &PageWindows::Opener, &PageWindows::SetOpener, 0);
  accessor(global, "parent", &PageWindows::Parent, nullptr, 0);
  accessor(global, "top", &PageWindows::Top, nullptr, 0);
  accessor(global, "length", &PageWindows::Length, nullptr, 0);
  accessor(global, "name", &PageWindows::GetName, &PageWindows::SetName, 0);
  global->Set(context, Text(isolate, "frames"), global).FromMaybe(false);
  // The iframe elements of this world lead to their frames' windows.
  v8::Local<v8::Value> iframe;
  v8::Local<v8::Value> prototype;
  if (global->Get(context, Text(isolate, "HTMLIFrameElement"))
          .ToLocal(&iframe) &&
      iframe->IsFunction() &&
      iframe.As<v8::Object>()
          ->Get(context, Text(isolate, "prototype"))
          .ToLocal(&prototype) &&
      prototype->IsObject()) {
    // Installed on the prototype, so one accessor serves all iframe elements of this world. The
    // bound target is 0 and has no role: the getter finds the element through `this`.
    accessor(prototype.As<v8::Object>(), "contentWindow",
             &PageWindows::ContentWindow, nullptr, 0);
    accessor(prototype.As<v8::Object>(), "contentDocument",
             &PageWindows::ContentDocument, nullptr, 0);
  }
  InstallDefaultView(context, world_id);
}

v8::Local<v8::Object> PageWindows::MakeProxy(v8::Local<v8::Context> context,
                                             int32_t target) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> proxy =
      v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  auto bound = [&](v8::FunctionCallback callback) {
    v8::Local<v8::Value> data[] = {v8::Number::New(isolate, serial_),
                                   v8::Integer::New(isolate, target)};
    return v8::Function::New(context, callback,
                             v8::Array::New(isolate, data, 2))
        .ToLocalChecked();
  };
  // The members are read-only and hidden from enumeration, so a script can neither replace them
  // nor list them.
  auto value = [&](const char* name, v8::Local<v8::Value> member) {
    proxy
        ->DefineOwnProperty(context, Text(isolate, name), member,
                            static_cast<v8::PropertyAttribute>(
                                v8::ReadOnly | v8::DontDelete | v8::DontEnum))
        .FromMaybe(false);
  };
  value("postMessage", bound(&PageWindows::PostMessage));
  value("close", bound(&PageWindows::Close));
  value("focus", bound(&PageWindows::Focus));
  value("blur", bound(&PageWindows::Nothing));
  value("window", proxy);
  value("self", proxy);
  value("frames", proxy);
  value("length", v8::Integer::New(isolate, 0));
  // A getter and not a stored value: the object is frozen below, yet `closed` has to change when
  // the close notice arrives.
  proxy->SetAccessorProperty(
      Text(isolate, "closed"), bound(&PageWindows::Closed),
      v8::Local<v8::Function>(),
      static_cast<v8::PropertyAttribute>(v8::DontDelete | v8::DontEnum));
  // Another origin's location may be set, never read.
  proxy->SetAccessorProperty(
      Text(isolate, "location"), bound(&PageWindows::Nothing),
      bound(&PageWindows::SetProxyLocation),
      static_cast<v8::PropertyAttribute>(v8::DontDelete | v8::DontEnum));
  // Freezing fixes the set of properties but leaves accessors working, so assigning to `location`
  // still calls SetProxyLocation.
  proxy->SetIntegrityLevel(context, v8::IntegrityLevel::kFrozen)
      .FromMaybe(false);
  return scope.Escape(proxy);
}

// Chooses the object that stands for a window, trying in order: the lasting forwarder for an
// opener or opened window, the real global of a same-origin local frame, null when there is
// neither a frame nor a number, and last a proxy. `local` may be null, which means the frame is
// not in this renderer; `target` then names it.
v8::Local<v8::Value> PageWindows::WindowFor(v8::Local<v8::Context> context,
                                            WebLocalFrame* local,
                                            int32_t target) {
  v8::Isolate* isolate = context->GetIsolate();
  const int world_id = WebLocalFrame::WorldIdOfContext(context);
  // An opener and the windows it opened reach each other through one
  // object each for the window's life (their own script sees its own
  // window as itself).
  const int32_t id = local && local->page_windows()->self_id_ != 0
                         ? local->page_windows()->self_id_
                         : target;
  if (id > 0 && world_id >= 0 && (id == opener_id_ || opened_.count(id))) {
    // The entered context tells whose script is running. When it is the target's own, the
    // forwarder is skipped, so that window can get its real global from the steps below.
    WebLocalFrame* entered =
        WebLocalFrame::FrameForContext(isolate->GetEnteredOrMicrotaskContext());
    if (!local || entered != local) {
      return WindowForwarder(context, id);
    }
  }
  // An isolated world reaches another frame's window only where its
  // embedder made that world: reaching it makes none.
  if (local && SameOriginWith(local) && world_id >= 0 &&
      (world_id == kMainWorldId || local->HasWorld(world_id))) {
    v8::Local<v8::Context> other = local->GetScriptContextFromWorldId(world_id);
    if (!other.IsEmpty()) {
      return other->Global();
    }
  }
  // Nothing identifies a window here, and a proxy made for 0 would act on the caller's own window.
  if (target == 0 && !local) {
    return v8::Null(isolate);
  }
  // A frame the browser has not named yet is known to it by its place.
  return MakeProxy(context, local && local->page_windows()->self_id_ != 0
                                ? local->page_windows()->self_id_
                                : target);
}

// static
void PageWindows::Open(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Resolves the URL, then tries in turn a local frame of that name, a window elsewhere that has
  // it, and last a new window from the browser. The result is null when no window can be given.
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A missing argument and an explicit undefined both count as empty. Other values are converted
  // to text, so null becomes the name or URL "null".
  auto argument = [&](int index) {
    return info.Length() > index && !info[index]->IsUndefined()
               ? TextOf(isolate, info[index])
               : std::string();
  };
  const std::string url_text = argument(0);
  const std::string name = argument(1);
  const std::string features = argument(2);
  // An about: document resolves against its creator's URL (its parent's
  // or, in a window's initial one, its opener's).
  GURL base = self->frame_->GetDocumentUrl();
  WebLocalFrame* creator = self->frame_;
  // Each hop goes to the parent, or from a top window to its opener. An about:blank frame in an
  // about:blank window opened by an https page takes two hops to reach the https URL. The step
  // limit ends the walk even if the chain of openers runs in a circle. If the chain ends early,
  // the base stays an about: URL.
  for (int step = 0; step < 16 && creator && base.SchemeIs("about"); ++step) {
    creator = creator->Parent() ? creator->Parent()
                                : creator->page_windows()->OpenerFrame();
    if (creator) {
      base = creator->GetDocumentUrl();
    }
  }
  // An empty string is handled apart because resolving it would give the base, and so open the
  // creator's own page again.
  GURL url = url_text.empty() ? GURL("about:blank") : base.Resolve(url_text);
  if (!url.is_valid()) {
    ThrowDomException(
        isolate, context, "SyntaxError",
        "Failed to execute 'open': '" + url_text + "' is not a valid URL.");
    return;
  }
  // A name of a frame here, or one of the reserved targets, navigates
  // that frame instead of opening a window; no name opens one.
  bool refused = false;
  WebLocalFrame* target =
      name.empty() ? nullptr : self->FindTarget(name, &refused);
  if (target) {
    self->NavigateTarget(target, url);
    // The navigation can end this page, so the page is looked up again before `self` is used for
    // the result.
    if (FromData(info, &unused)) {
      info.GetReturnValue().Set(self->WindowFor(context, target, 0));
    }
    return;
  }
  // The name was refused for the local frames, so no new window is opened for it. It may still
  // belong to a window outside this renderer, and 0 means there is none.
  if (refused) {
    const int32_t remote = self->RemoteTarget(name);
    if (remote == 0) {
      info.GetReturnValue().SetNull();
      return;
    }
    self->NavigateRemoteWindow(remote, url);
    info.GetReturnValue().Set(self->MakeProxy(context, remote));
    return;
  }
  const int32_t window =
      self->frame_->OpenWindowFromScript(url, name, features);
  // The page may be gone while the browser decided.
  if (!FromData(info, &unused) || window == 0) {
    // The lookup comes first because `self` may no longer exist at this point; 0 means no window
    // was opened. Script sees null in both cases.
    info.GetReturnValue().SetNull();
    return;
  }
  // A window the browser put in this renderer is there already, on its
  // initial empty document: of the opener's origin, reached directly.
  self->opened_.insert(window);
  info.GetReturnValue().Set(
      self->WindowFor(context, LocalFrameWithId(window), window));
}

// static
void PageWindows::Close(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Serves both window.close(), with target 0, and a proxy's close(), with that window's number.
  int32_t target = 0;
  if (PageWindows* self = FromData(info, &target)) {
    // A top window a page opened closes when it asks: it reads as closed
    // from then on, as in browsers.
    if (target == 0 && self->opener_id_ != 0 && self->frame_->IsMainFrame()) {
      // Limited to a main frame with an opener. Any other page still sends its request to the
      // browser, but does not read as closed on that account.
      self->closing_ = true;
    }
    self->frame_->CloseWindow(target);
  }
}

// static
void PageWindows::Focus(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t target = 0;
  if (PageWindows* self = FromData(info, &target)) {
    self->frame_->FocusWindow(target);
  }
}

// static
void PageWindows::Closed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t target = 0;
  // A null result means the page that held the proxy is gone, and the window then reads as closed
  // too. Otherwise the answer comes from closed_, which OnNotice fills.
  PageWindows* self = FromData(info, &target);
  // A proxy whose frame went reads as closed.
  info.GetReturnValue().Set(!self || self->closed_.count(target) > 0);
}

// static
void PageWindows::PostMessage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Serves the window's own method (target 0) and a proxy's (the proxied window's number). The
  // steps are ordered so that whatever can fail, namely the options, the transfer list, the target
  // origin and the clone, comes before any buffer is detached. A failed call therefore leaves the
  // sender's buffers usable.
  int32_t target = 0;
  PageWindows* self = FromData(info, &target);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1) {
    isolate->ThrowException(v8::Exception::TypeError(
        Text(isolate,
             "Failed to execute 'postMessage': 1 argument required, but only "
             "0 present.")));
    return;
  }
  // (message, targetOrigin, transfer) or (message, { targetOrigin,
  // transfer }); the target origin defaults to the sender's own.
  std::string target_origin = "/";
  v8::Local<v8::Value> transfer;
  // The type of the second argument picks the form: "*" as text is a target origin, while an
  // object is read for its targetOrigin and transfer members. With one argument both tests fail
  // and "/" stands.
  if (info.Length() > 1 && info[1]->IsObject() && !info[1]->IsString()) {
    v8::Local<v8::Object> options = info[1].As<v8::Object>();
    v8::Local<v8::Value> origin;
    if (!options->Get(context, Text(isolate, "targetOrigin"))
             .ToLocal(&origin) ||
        !options->Get(context, Text(isolate, "transfer")).ToLocal(&transfer)) {
      // A getter on the options object threw; its exception is still pending and reaches the
      // caller.
      return;
    }
    if (!origin->IsUndefined()) {
      target_origin = TextOf(isolate, origin);
    }
  } else if (info.Length() > 1) {
    target_origin = TextOf(isolate, info[1]);
    if (info.Length() > 2) {
      transfer = info[2];
    }
  }
  // Buffers go to the other window as copies, the sender's detached once
  // the message is written; ports go with their pipes.
  static constexpr char kWhat[] =
      "Failed to execute 'postMessage' on 'Window': ";
  TransferList transferred;
  if (!ReadTransferList(context, transfer, /*take_ports=*/true, kWhat,
                        &transferred)) {
    return;
  }
  // The two special values are passed on as they are. Anything else must parse as a URL and is
  // replaced by its serialized origin, so a full page URL is accepted and its path dropped.
  if (target_origin != "*" && target_origin != "/") {
    const GURL parsed(target_origin);
    if (!parsed.is_valid()) {
      ThrowDomException(isolate, context, "SyntaxError",
                        "Failed to execute 'postMessage': Invalid target "
                        "origin '" +
                            target_origin + "'.");
      return;
    }
    target_origin = SerializedOriginOf(parsed);
  }
  std::string bytes;
  std::vector<MessagePortChannel> ports;
  // The two writers go with the two readers in DispatchMessage, which picks one by the same test
  // on whether there are ports. Both ends must change together.
  if (transferred.ports.empty()) {
    if (!CloneToBytes(isolate, context, info[0], &bytes)) {
      return;
    }
  } else {
    std::vector<uint8_t> written;
    if (!SerializeWithPorts(context, info[0], transferred, kWhat, &written,
                            &ports)) {
      return;
    }
    bytes.assign(written.begin(), written.end());
  }
  // Must follow the writing: a buffer detached earlier would have no content left to copy.
  DetachTransferred(transferred);
  // The caller's window sends, as the browser knows windows from it: a
  // same-origin frame calling this window's own method names it by id.
  WebLocalFrame* sender =
      WebLocalFrame::FrameForContext(isolate->GetIncumbentContext());
  // Suppose frame 8 calls postMessage on the global of same-origin frame 5. The callback belongs
  // to frame 5 and its target is 0, but the message must come from 8, so frame 8 posts it to id 5.
  // A negative target is left out, because a place among child frames has meaning only for the
  // frame that holds them.
  if (sender && sender != self->frame_ && target >= 0 &&
      sender->page_windows()) {
    sender->PostWindowMessage(target == 0 ? self->self_id_ : target,
                              target_origin, bytes, std::move(ports));
    return;
  }
  self->frame_->PostWindowMessage(target, target_origin, bytes,
                                  std::move(ports));
}

// static
void PageWindows::Nothing(const v8::FunctionCallbackInfo<v8::Value>& /*info*/) {
}

// static
void PageWindows::Opener(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  // Null covers three cases: the page is gone, it has no opener, or the opener has been reported
  // closed.
  if (!self || self->opener_id_ == 0 || self->closed_.count(self->opener_id_)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  info.GetReturnValue().Set(self->WindowFor(
      context, LocalFrameWithId(self->opener_id_), self->opener_id_));
}

// static
void PageWindows::SetOpener(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The page's own value replaces the opener for its scripts; a null one
  // also lets the opener go.
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1) {
    return;
  }
  if (self && info[0]->IsNull()) {
    // This reaches further than the property. WindowFor stops treating that window as the opener,
    // and Close no longer sets closing_. A later ids notice would write the field again.
    self->opener_id_ = 0;
  }
  // Replaces the accessor on the object with a plain value, so later reads in this world do not
  // come back to Opener.
  info.This()
      ->DefineOwnProperty(context, Text(isolate, "opener"), info[0])
      .FromMaybe(false);
}

// static
void PageWindows::Parent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  if (!self) {
    return;
  }
  // Both tests are needed: a frame whose parent is in another renderer has no local Parent() but
  // does have a parent_id_. With neither, this is a top window, whose parent is itself.
  if (self->parent_id_ == 0 && !self->frame_->Parent()) {
    info.GetReturnValue().Set(context->Global());
    return;
  }
  info.GetReturnValue().Set(
      self->WindowFor(context, self->frame_->Parent(), self->parent_id_));
}

// static
void PageWindows::Top(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  if (!self) {
    return;
  }
  // Climbs as far as the frames of this renderer go, which may stop short of the real top.
  WebLocalFrame* top = self->frame_;
  while (top->Parent()) {
    top = top->Parent();
  }
  if (top == self->frame_ && self->parent_id_ == 0) {
    info.GetReturnValue().Set(context->Global());
    return;
  }
  // A top frame in another renderer is reached through a proxy.
  const bool top_is_local =
      top->page_windows()->self_id_ == self->top_id_ || self->top_id_ == 0;
  info.GetReturnValue().Set(
      self->WindowFor(context, top_is_local ? top : nullptr, self->top_id_));
}

// Finds which child frame an iframe element holds. The two results are separate: an index of -1
// means the element is not one of this document's frames, while a valid index with a null return
// means the child has no document in this renderer.
WebLocalFrame* PageWindows::ChildForElement(v8::Local<v8::Context> context,
                                            v8::Local<v8::Value> element,
                                            int* index) {
  *index = -1;
  DomWorld* world = DomWorld::From(context);
  PageDocument* document = frame_->document();
  if (!world || !document) {
    return nullptr;
  }
  // Each world has its own wrapper for an element. The document's list holds the underlying
  // objects, so the wrapper is exchanged for its hidden object before the comparison by identity.
  v8::Local<v8::Object> hidden = world->HiddenOf(element);
  if (hidden.IsEmpty()) {
    return nullptr;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> list;
  if (!document->FrameElements().ToLocal(&list) || !list->IsObject()) {
    return nullptr;
  }
  v8::Local<v8::Value> length;
  if (!list.As<v8::Object>()
           ->Get(realm, Text(isolate, "length"))
           .ToLocal(&length) ||
      !length->IsNumber()) {
    return nullptr;
  }
  const int count = static_cast<int>(length.As<v8::Number>()->Value());
  for (int i = 0; i < count; ++i) {
    v8::Local<v8::Value> item;
    if (list.As<v8::Object>()->Get(realm, i).ToLocal(&item) &&
        item->StrictEquals(hidden)) {
      *index = i;
      break;
    }
  }
  if (*index < 0) {
    return nullptr;
  }
  // The element's position in the list is matched with index_in_parent, so the two must count
  // frames in the same order.
  for (const auto& [serial, windows] : LiveWindows()) {
    WebLocalFrame* child = windows->frame_;
    if (child->Parent() == frame_ && child->index_in_parent() == *index &&
        child->document()) {
      return child;
    }
  }
  return nullptr;
}

// static
void PageWindows::Length(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  info.GetReturnValue().Set(self ? self->FrameCount() : 0);
}

// static
void PageWindows::ContentWindow(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  info.GetReturnValue().SetNull();
  if (!self) {
    return;
  }
  int index = -1;
  WebLocalFrame* child = self->ChildForElement(context, info.This(), &index);
  // The value set above stays null for an element that is not in the document's frame list.
  if (index < 0) {
    return;
  }
  // A frame of another renderer is known to the browser by its place.
  info.GetReturnValue().Set(self->WindowFor(context, child, -1 - index));
}

// static
void PageWindows::ContentDocument(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  info.GetReturnValue().SetNull();
  if (!self) {
    return;
  }
  int index = -1;
  WebLocalFrame* child = self->ChildForElement(context, info.This(), &index);
  const int world_id = WebLocalFrame::WorldIdOfContext(context);
  // Only a same-origin frame's document, in a world that frame has.
  if (!child || !self->SameOriginWith(child) || world_id < 0 ||
      (world_id != kMainWorldId && !child->HasWorld(world_id))) {
    return;
  }
  // The document is read from the child's context of the caller's own world, so the script gets
  // that world's wrapper and not another's.
  v8::Local<v8::Context> other = child->GetScriptContextFromWorldId(world_id);
  v8::Local<v8::Value> document;
  if (!other.IsEmpty() && other->Global()
                              ->Get(other, Text(isolate, "document"))
                              .ToLocal(&document)) {
    info.GetReturnValue().Set(document);
  }
}

void PageWindows::FireLoadAtFrameElement() {
  // Called on the child's object for a frame whose parent is in this renderer; ChildLoadEnded does
  // the same work for a child elsewhere. The timing is reported before the event, so it is already
  // done when a load listener runs.
  WebLocalFrame* parent = frame_->Parent();
  if (!parent || !parent->document()) {
    return;
  }
  v8::HandleScope handle_scope(frame_->isolate());
  v8::Local<v8::Value> element = frame_->FrameElementInParent();
  if (frame_->index_in_parent() >= 0) {
    ReportChildFrameTiming(
        parent, static_cast<size_t>(frame_->index_in_parent()), element);
  }
  FireLoadAt(parent, element);
}

// static
void PageWindows::FireLoadAt(WebLocalFrame* frame,
                             v8::Local<v8::Value> element) {
  // Creates and dispatches the event through the main world's own Event and dispatchEvent, so the
  // element must be a main-world object. If either is missing or not a function, nothing is fired.
  v8::Isolate* isolate = frame->isolate();
  v8::Local<v8::Context> context = frame->MainWorldScriptContext();
  if (element.IsEmpty() || !element->IsObject() || context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Value> dispatch;
  v8::Local<v8::Object> event;
  v8::Local<v8::Value> argv[] = {Text(isolate, "load")};
  if (context->Global()
          ->Get(context, Text(isolate, "Event"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 1, argv)
          .ToLocal(&event) &&
      element.As<v8::Object>()
          ->Get(context, Text(isolate, "dispatchEvent"))
          .ToLocal(&dispatch) &&
      dispatch->IsFunction()) {
    v8::Local<v8::Value> event_argv[] = {event};
    dispatch.As<v8::Function>()
        ->Call(context, element, 1, event_argv)
        .IsEmpty();
  }
  // What was thrown goes to the frame as a page error. A termination is skipped, since script can
  // no longer run then.
  if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
    frame->ReportException(context, try_catch.Exception());
  }
}

// A failed load fires no event but still releases the child's hold on the document's load;
// otherwise the parent would go on waiting for it.
void PageWindows::ChildLoadEnded(size_t index, bool loaded) {
  PageDocument* document = frame_->document();
  if (!document || index >= document->child_frames().size()) {
    return;
  }
  // A child of another renderer: its iframe hears `load` here, before the
  // document's own load may follow.
  if (loaded) {
    v8::HandleScope handle_scope(frame_->isolate());
    // A load listener can remove this frame or replace its document. The weak pointer is tested
    // before frame_ is read, because this object may be gone along with the frame; a new document
    // must not have a child released on behalf of the old one.
    base::WeakPtr<WebLocalFrame> frame = frame_->GetWeakPtr();
    v8::Local<v8::Value> element = frame_->ChildFrameElement(index);
    ReportChildFrameTiming(frame_, index, element);
    FireLoadAt(frame_, element);
    if (!frame || frame_->document() != document) {
      return;
    }
  }
  document->ReleaseChildLoad(index);
}

// The parameters change meaning with the notice: `window` is a window id for ids, messages and
// closings, a length for broadcasts and a child's place for load results. An unknown notice is
// ignored.
void PageWindows::OnNotice(uint32_t notice,
                           int32_t window,
                           const std::string& origin,
                           const std::string& data) {
  switch (notice) {
    case kFrameIdsNotice: {
      self_id_ = window;
      // The data holds three numbers and then the name. "3 1 0 side bar" gives parent 3, top 1, no
      // opener and the name "side bar"; getline is used because a name may contain spaces.
      std::istringstream ids(data);
      ids >> parent_id_ >> top_id_ >> opener_id_;
      // The name the opener gave the window, unless a script here set one.
      std::string name;
      std::getline(ids >> std::ws, name);
      if (!name.empty() && !name_) {
        name_ = name;
      }
      // A window a page opened starts on an empty document of its opener's
      // origin, until its first commit.
      if (opener_id_ != 0 && !origin.empty()) {
        frame_->LoadInitialEmptyDocument(origin);
      }
      return;
    }
    case kMessageNotice:
      DispatchMessage(window, origin, data);
      return;
    case kFrameTokenNotice:
      frame_token_ = data;
      return;
    case kClosedNotice:
      // Recorded first, so the window already reads as closed when the frame handles the closing.
      closed_.insert(window);
      frame_->OpenedWindowClosed(window);
      return;
    case kBroadcastNotice:
      // `window`: the length of the channel's name, which `data` starts with.
      if (window >= 0 && static_cast<size_t>(window) <= data.size()) {
        DeliverBroadcast(frame_, origin, data.substr(0, window),
                         data.substr(window), nullptr);
      }
      return;
    case kWebLockNotice:
      DeliverWebLock(frame_, static_cast<uint32_t>(window), data);
      return;
    case kDocumentFactsNotice:
      frame_->set_next_document_facts(data);
      return;
    case kChildLoadNotice:
      if (window >= 0) {
        ChildLoadEnded(static_cast<size_t>(window), data == "loaded");
      }
      return;
  }
}

// Turns the written bytes back into values and fires a `message` event on the main world's window.
// Without a document or a main-world context the message is dropped, not kept for later.
void PageWindows::DispatchMessage(int32_t source,
                                  const std::string& origin,
                                  const std::string& data,
                                  std::vector<MessagePortChannel> ports) {
  if (!frame_->document()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // The page's own world hears messages; its objects are made there.
  v8::Local<v8::Context> context = frame_->MainWorldScriptContext();
  if (context.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // A message with ports was written with them by their place in its
  // list; each arrives as a new port of this world.
  v8::Local<v8::Value> value;
  std::vector<v8::Local<v8::Object>> port_objects;
  if (ports.empty()) {
    value = CloneFromBytes(isolate, context, data);
  } else if (!DeserializeWithPorts(
                  context, std::vector<uint8_t>(data.begin(), data.end()),
                  std::move(ports), &port_objects)
                  .ToLocal(&value)) {
    // A message with ports that cannot be read is dropped whole, whereas one without ports still
    // arrives with null as its data.
    return;
  }
  // The context was entered above, so WindowFor sees this frame as the caller. For a message from
  // the opener it takes the same path as the `opener` getter, which lets a page compare
  // event.source with window.opener.
  WebLocalFrame* local = LocalFrameWithId(source);
  v8::Local<v8::Value> source_window = local == frame_
                                           ? context->Global().As<v8::Value>()
                                           : WindowFor(context, local, source);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Object> init = v8::Object::New(isolate);
  // The origin is plain text and goes through the constructor. The values that belong to this
  // world are defined on the event object afterwards.
  init->Set(context, Text(isolate, "origin"), Text(isolate, origin))
      .FromMaybe(false);
  v8::Local<v8::Value> argv[] = {Text(isolate, "message"), init};
  v8::Local<v8::Object> event;
  if (!global->Get(context, Text(isolate, "MessageEvent"))
           .ToLocal(&constructor) ||
      !constructor->IsFunction() ||
      !constructor.As<v8::Function>()
           ->NewInstance(context, 2, argv)
           .ToLocal(&event)) {
    return;
  }
  std::vector<v8::Local<v8::Value>> port_values(port_objects.begin(),
                                                port_objects.end());
  // The world's own values stay on its own event object: listeners of
  // other worlds see their own copy of the event without them.
  const std::pair<const char*, v8::Local<v8::Value>> fields[] = {
      {"data", value},
      {"source", source_window},
      {"ports",
       v8::Array::New(isolate, port_values.data(), port_values.size())},
  };
  for (const auto& [name, field] : fields) {
    // An own property hides the accessor of the same name on the event's prototype, so listeners
    // in this world read these values.
    event->DefineOwnProperty(context, Text(isolate, name), field, v8::ReadOnly)
        .FromMaybe(false);
  }
  v8::Local<v8::Value> dispatch;
  v8::Local<v8::Value> event_argv[] = {event};
  if (global->Get(context, Text(isolate, "dispatchEvent")).ToLocal(&dispatch) &&
      dispatch->IsFunction()) {
    dispatch.As<v8::Function>()->Call(context, global, 1, event_argv).IsEmpty();
  }
}

}  // namespace blink
