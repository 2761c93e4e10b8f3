// Browsing-context names and targets: `window.name`, the reserved targets
// ("_self", "_parent", "_top") and frames found by name, for
// `window.open`, links and forms, and a location set through another
// window's proxy.

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <string>
#include <string_view>

#include "platform/base/strings/string_util.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Turns a target name or a window id into a frame and navigates it, in this renderer or through
// the browser. `TargetDocument` asks `FindTarget` first; when that refuses, `RemoteTarget` may
// give the id of a window in another renderer, which goes to `NavigateRemoteWindow`.
// `SetProxyLocation` starts from an id instead and ends in `NavigateTarget` for a local frame.
// Local choices pass `MayNavigate`, which combines origin, ancestry and sandbox. Names and frame
// counts are read through script objects, so those methods enter the owning document's context and
// keep exceptions to themselves.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return gin::StringToV8(isolate, text);
}

// Passes the length explicitly, so text with embedded NULs survives whole. A value that can't be
// converted yields an empty string, which callers can't tell from real empty text.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Builds the error from the context's own `DOMException`, so script sees its own class with the
// name "SecurityError". If that global is missing, not a function or fails to construct, a plain
// Error carries the same message.
void ThrowSandboxedNavigation(v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              const GURL& url) {
  const std::string message =
      "Failed to set the 'href' property on 'Location': The current window "
      "does not have permission to navigate the target frame to '" +
      url.spec() + "'.";
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Value> argv[] = {Text(isolate, message),
                                 Text(isolate, "SecurityError")};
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

// Climbs local parents, so the result is the highest frame reachable in this renderer. It need not
// be the page's main frame; callers test `IsMainFrame()` where that matters.
WebLocalFrame* TopOf(WebLocalFrame* frame) {
  while (frame->Parent()) {
    frame = frame->Parent();
  }
  return frame;
}

// The walk starts at the parent, so a frame is not its own ancestor; `MayNavigate` tests the
// same-frame case separately.
bool IsAncestor(WebLocalFrame* ancestor, WebLocalFrame* frame) {
  for (WebLocalFrame* at = frame->Parent(); at; at = at->Parent()) {
    if (at == ancestor) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string PageWindows::Name() const {
  // Once script has assigned a name it wins over the element's attribute, even when the assigned
  // name is empty.
  if (name_) {
    return *name_;
  }
  // An iframe's browsing context takes its element's name.
  WebLocalFrame* parent = frame_->Parent();
  if (!parent || !parent->document()) {
    return std::string();
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> element = frame_->FrameElementInParent();
  if (element.IsEmpty() || !element->IsObject()) {
    return std::string();
  }
  v8::Local<v8::Context> realm = parent->document()->context();
  // The element belongs to the parent's document, so `getAttribute` is looked up and called in the
  // parent's context.
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> get;
  v8::Local<v8::Value> value;
  v8::Local<v8::Value> argv[] = {Text(isolate, "name")};
  if (!element.As<v8::Object>()
           ->Get(realm, Text(isolate, "getAttribute"))
           .ToLocal(&get) ||
      !get->IsFunction() ||
      !get.As<v8::Function>()->Call(realm, element, 1, argv).ToLocal(&value) ||
      !value->IsString()) {
    return std::string();
  }
  return TextOf(isolate, value);
}

// Relationship and sandbox must both agree: the target is this frame, shares its origin, or is
// above or below it in the tree. The sandbox is asked even when the frame targets itself.
bool PageWindows::MayNavigate(WebLocalFrame* target) const {
  return (target == frame_ || SameOriginWith(target) ||
          IsAncestor(target, frame_) || IsAncestor(frame_, target)) &&
         SandboxAllowsNavigating(target, 0);
}

// Has three outcomes: a frame to navigate; null with `refused` false, when no such frame with a
// document exists here or the target is "_blank"; and null with `refused` true, when the target
// may not be navigated from here or lies above this renderer's frames. `TargetDocument` turns the
// last two into different answers, so they must stay distinct.
WebLocalFrame* PageWindows::FindTarget(const std::string& target,
                                       bool* refused) const {
  *refused = false;
  // Reserved words match in any case, so "_TOP" works as "_top", while frame names are compared
  // with the original spelling.
  const std::string lower = base::ToLowerASCII(target);
  WebLocalFrame* found = nullptr;
  if (target.empty() || lower == "_self") {
    found = frame_;
  } else if (lower == "_parent" && frame_->Parent()) {
    found = frame_->Parent();
  } else if (lower == "_parent" || lower == "_top") {
    // Above a frame whose parent is in another renderer nothing is
    // reached from here: it must not take the place of the frame meant
    // (`RemoteTarget` names it to the browser).
    WebLocalFrame* top = TopOf(frame_);
    if (!top->IsMainFrame() || top->page_windows()->parent_id_ != 0) {
      *refused = true;
      return nullptr;
    }
    // "_parent" gets this far only without a local parent, so in a top-level window it means the
    // window itself.
    found = lower == "_top" ? top : frame_;
  } else if (lower == "_blank") {
    return nullptr;
  } else {
    // A frame of the same page, this frame's own tree first.
    WebLocalFrame* top = TopOf(frame_);
    for (WebLocalFrame* frame : LiveFrames()) {
      if (frame->document() && TopOf(frame) == top &&
          frame->page_windows()->Name() == target) {
        found = frame;
        break;
      }
    }
  }
  if (!found || !found->document()) {
    return nullptr;
  }
  if (!MayNavigate(found)) {
    *refused = true;
    return nullptr;
  }
  return found;
}

void PageWindows::NavigateTarget(WebLocalFrame* target, const GURL& url) const {
  // Script runs in another frame's world only for its own origin.
  if (!target->document() || (url.SchemeIs("javascript") && target != frame_ &&
                              !SameOriginWith(target))) {
    return;
  }
  v8::Isolate* isolate = target->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = target->document()->context();
  v8::Context::Scope realm_scope(realm);
  // Exceptions from the call stop here, so a failed navigation doesn't throw into the script that
  // asked for it.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {target->document()->document(),
                                 Text(isolate, url.spec())};
  target->document()->realm()->Call("navigateDocument", 2, argv).IsEmpty();
}

// static
void PageWindows::GetName(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  info.GetReturnValue().Set(
      Text(info.GetIsolate(), self ? self->Name() : std::string()));
}

// static
void PageWindows::SetName(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t unused = 0;
  PageWindows* self = FromData(info, &unused);
  if (!self || info.Length() < 1) {
    return;
  }
  v8::Local<v8::String> text;
  if (!info[0]
           ->ToString(info.GetIsolate()->GetCurrentContext())
           .ToLocal(&text)) {
    // Conversion can run script and throw; the old name then stays as it was.
    return;
  }
  self->name_ = TextOf(info.GetIsolate(), text);
}

// static
void PageWindows::SetProxyLocation(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t target = 0;
  PageWindows* self = FromData(info, &target);
  if (!self || info.Length() < 1) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> text;
  if (!info[0]->ToString(context).ToLocal(&text)) {
    return;
  }
  // Relative text resolves against this frame's document, not the target's: "b.html" set from
  // "/dir/a.html" gives "/dir/b.html" whichever window is navigated.
  const GURL url =
      self->frame_->GetDocumentUrl().Resolve(TextOf(isolate, text));
  if (!url.is_valid()) {
    return;
  }
  // A window of this renderer goes only where this frame may navigate it;
  // the browser decides for a window of another renderer.
  WebLocalFrame* local =
      LocalFrameWithId(target == 0 ? self->self_id_ : target);
  // Asked ahead of `MayNavigate` so that a sandbox refusal throws, whereas a refusal for origin or
  // ancestry below does nothing. A local target is passed as a frame with id 0, a remote one as
  // null with its id.
  if (!self->SandboxAllowsNavigating(local, local ? 0 : target)) {
    ThrowSandboxedNavigation(isolate, context, url);
    return;
  }
  if (local && self->MayNavigate(local)) {
    self->NavigateTarget(local, url);
  } else if (!local && target != 0) {
    self->NavigateRemoteWindow(target, url);
  }
}

// Complements `FindTarget` for windows above this renderer's frames. Zero means there is none to
// name: the whole chain is local, "_parent" has a local parent, or the target is some other name.
int32_t PageWindows::RemoteTarget(const std::string& target) const {
  const std::string lower = base::ToLowerASCII(target);
  WebLocalFrame* top = TopOf(frame_);
  const bool parent_elsewhere =
      !top->IsMainFrame() || top->page_windows()->parent_id_ != 0;
  if (!parent_elsewhere) {
    return 0;
  }
  if (lower == "_top") {
    return top_id_;
  }
  if (lower == "_parent" && !frame_->Parent()) {
    return parent_id_;
  }
  return 0;
}

void PageWindows::NavigateRemoteWindow(
    int32_t window,
    const PageNavigationRequest& request) const {
  // Both overloads pass through this check, so a zero id, an invalid URL or a javascript: URL is
  // dropped before reaching the browser.
  if (window != 0 && request.url.is_valid() &&
      !request.url.SchemeIs("javascript")) {
    frame_->NavigateWindow(window, request);
  }
}

void PageWindows::NavigateRemoteWindow(int32_t window, const GURL& url) const {
  PageNavigationRequest request;
  request.url = url;
  NavigateRemoteWindow(window, request);
}

// Reads the length of the document's frame element list instead of counting live frames, so a
// frame held by another renderer still has its place. No document, or a failed read, counts as
// zero.
int PageWindows::FrameCount() const {
  PageDocument* document = frame_->document();
  if (!document) {
    return 0;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> list;
  v8::Local<v8::Value> length;
  if (document->FrameElements().ToLocal(&list) && list->IsObject() &&
      list.As<v8::Object>()
          ->Get(realm, Text(isolate, "length"))
          .ToLocal(&length) &&
      length->IsNumber()) {
    return static_cast<int>(length.As<v8::Number>()->Value());
  }
  return 0;
}

// static
void PageWindows::IndexedFrame(
    uint32_t index,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> holder_context;
  if (!info.Holder()->GetCreationContext().ToLocal(&holder_context)) {
    return;
  }
  // The frame comes from the context that created the holder, while the window returned is made
  // for the context doing the reading; the two can differ when one window indexes another.
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(holder_context);
  PageWindows* self = frame ? frame->page_windows() : nullptr;
  if (!self || !frame->document() ||
      index >= static_cast<uint32_t>(self->FrameCount())) {
    // Leaving the return value unset lets the lookup go on as for an ordinary property.
    return;
  }
  WebLocalFrame* child = nullptr;
  for (WebLocalFrame* live : LiveFrames()) {
    if (live->Parent() == frame &&
        live->index_in_parent() == static_cast<int>(index) &&
        live->document()) {
      child = live;
      break;
    }
  }
  // A frame of another renderer is known to the browser by its place.
  info.GetReturnValue().Set(self->WindowFor(isolate->GetCurrentContext(), child,
                                            -1 - static_cast<int>(index)));
}

// static
void PageNavigation::TargetDocument(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Arguments are the target name, then optionally URL, method, body and content type. Script gets
  // the target's document to navigate itself, undefined when no frame here matches, or null when
  // the matter is closed.
  PageNavigation* self = From(info);
  if (!self || info.Length() < 1) {
    return;
  }
  bool refused = false;
  PageWindows* windows = self->frame_->page_windows();
  const std::string name = TextOf(info.GetIsolate(), info[0]);
  WebLocalFrame* target = windows->FindTarget(name, &refused);
  if (target) {
    info.GetReturnValue().Set(target->document()->document());
    return;
  }
  if (!refused) {
    return;
  }
  // A parent in another renderer is navigated there (a link, or a form
  // with its data); nothing is left to do here either way.
  const int32_t remote = windows->RemoteTarget(name);
  // Without a URL and method the refusal still returns null, but nothing is sent.
  if (remote != 0 && info.Length() >= 3) {
    v8::Isolate* isolate = info.GetIsolate();
    PageNavigationRequest request;
    request.url = GURL(TextOf(isolate, info[1]));
    // A POST needs body and content type too; with fewer arguments, or another method, the request
    // keeps its default method and carries no body.
    if (TextOf(isolate, info[2]) == "POST" && info.Length() >= 5) {
      request.method = "POST";
      // Text, or bytes when the body carries chosen files.
      if (info[3]->IsUint8Array()) {
        v8::Local<v8::Uint8Array> bytes = info[3].As<v8::Uint8Array>();
        // The body must have its full size before the copy, since `CopyContents` writes no more
        // than the size it is given.
        request.body.resize(bytes->ByteLength());
        bytes->CopyContents(request.body.data(), request.body.size());
      } else {
        request.body = TextOf(isolate, info[3]);
      }
      request.content_type = TextOf(isolate, info[4]);
    }
    windows->NavigateRemoteWindow(remote, request);
  }
  info.GetReturnValue().SetNull();
}

}  // namespace blink
