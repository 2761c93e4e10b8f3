// A window's named properties: its child frames by name, then its
// document's elements by id (and a few by name). The window's handler runs
// only for names the window and its prototypes lack, so global lookups
// that hit cost nothing more.

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <string>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

// static
void PageWindows::NamedProperty(
    v8::Local<v8::Name> property,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> holder_context;
  if (!property->IsString() ||
      !info.Holder()->GetCreationContext().ToLocal(&holder_context)) {
    return;
  }
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(holder_context);
  PageWindows* self = frame ? frame->page_windows() : nullptr;
  DomWorld* world = DomWorld::From(holder_context);
  if (!self || !world || !frame->document()) {
    return;
  }
  v8::String::Utf8Value utf8(isolate, property);
  if (!*utf8 || utf8.length() == 0) {
    return;
  }
  const std::string name(*utf8, utf8.length());
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  // A child frame its script renamed answers to that name only.
  for (WebLocalFrame* live : LiveFrames()) {
    PageWindows* child = live->page_windows();
    if (live->Parent() == frame && live->document() && child->name_ &&
        *child->name_ == name) {
      info.GetReturnValue().Set(
          self->WindowFor(current, live, -1 - live->index_in_parent()));
      return;
    }
  }
  PageDocument* document = frame->document();
  v8::Local<v8::Value> found;
  {
    v8::Local<v8::Context> realm = document->context();
    v8::Context::Scope realm_scope(realm);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {document->document(), property};
    if (!document->realm()->Call("namedProperty", 2, argv).ToLocal(&found)) {
      return;
    }
  }
  if (found->IsUint32()) {
    const int index = static_cast<int>(found.As<v8::Uint32>()->Value());
    WebLocalFrame* local = nullptr;
    for (WebLocalFrame* live : LiveFrames()) {
      if (live->Parent() == frame && live->index_in_parent() == index &&
          live->document()) {
        local = live;
        break;
      }
    }
    if (local && local->page_windows()->name_) {
      return;
    }
    // A frame of another renderer is known to the browser by its place.
    info.GetReturnValue().Set(self->WindowFor(current, local, -1 - index));
    return;
  }
  v8::Local<v8::Value> wrapper;
  if (found->IsObject() && world->ToWorld(found).ToLocal(&wrapper)) {
    info.GetReturnValue().Set(wrapper);
  }
}

}  // namespace blink
