// The frames near a frame that embedder scripts walk: its opener, its
// children, one found by name or by its element.

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Climbs by Parent() until a frame has none, so a frame without a parent is its own top. Two
// frames are on the same page when this gives the same pointer for both.
WebLocalFrame* TopOf(WebLocalFrame* frame) {
  while (frame->Parent()) {
    frame = frame->Parent();
  }
  return frame;
}

// Calls the method `name` of the hidden document with one text argument.
v8::MaybeLocal<v8::Value> CallDocument(PageDocument* document,
                                       const char* name,
                                       const std::string& argument) {
  // Gives an empty result when reading the member throws or when it is no function. The caller has
  // to hold a handle scope, and a TryCatch if it wants the exception kept from its own caller.
  v8::Isolate* isolate = document->context()->GetIsolate();
  v8::Local<v8::Context> realm = document->context();
  v8::Local<v8::Value> method;
  v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, argument)};
  if (!document->document()
           ->Get(realm, gin::StringToV8(isolate, name))
           .ToLocal(&method) ||
      !method->IsFunction()) {
    return {};
  }
  return method.As<v8::Function>()->Call(realm, document->document(), 1, argv);
}

}  // namespace

// Null does not mean that there is no opener: has_opener() is also true for one in another
// renderer, which cannot be handed out as a frame.
WebLocalFrame* PageWindows::OpenerFrame() const {
  return LocalFrameWithId(opener_id_);
}

std::vector<WebLocalFrame*> PageWindows::ChildFrames() const {
  std::vector<WebLocalFrame*> children;
  for (WebLocalFrame* frame : LiveFrames()) {
    if (frame->Parent() == frame_) {
      children.push_back(frame);
    }
  }
  // LiveFrames() lists frames by age, and an iframe inserted early in the document may have been
  // made last, so the children are put in order of their index. The stable sort leaves equal
  // indexes oldest first.
  std::stable_sort(children.begin(), children.end(),
                   [](WebLocalFrame* a, WebLocalFrame* b) {
                     return a->index_in_parent() < b->index_in_parent();
                   });
  return children;
}

WebLocalFrame* PageWindows::FindByName(const std::string& name) const {
  if (name.empty()) {
    return nullptr;
  }
  WebLocalFrame* top = TopOf(frame_);
  for (WebLocalFrame* frame : LiveFrames()) {
    // The search covers the whole page, this frame included, and skips frames that have no
    // document yet. When two frames share a name, the older one is found.
    if (frame->document() && TopOf(frame) == top &&
        frame->page_windows()->Name() == name) {
      return frame;
    }
  }
  return nullptr;
}

// static
WebLocalFrame* PageWindows::FindByToken(const std::string& token) {
  // A frame's token is empty until the browser sends it, so an empty argument would otherwise
  // match a frame that is still waiting for its token.
  if (token.empty()) {
    return nullptr;
  }
  for (WebLocalFrame* frame : LiveFrames()) {
    if (frame->page_windows()->frame_token_ == token) {
      return frame;
    }
  }
  return nullptr;
}

// Turns the selector into an element, the element into its position among the document's iframes,
// and that position into a child frame. Just the first match counts: if it is no iframe, the
// result is null even when a later match is one.
WebLocalFrame* PageWindows::ChildForSelector(
    const std::string& selector) const {
  PageDocument* document = frame_->document();
  if (!document) {
    return nullptr;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  // A selector that does not parse finds nothing.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> frames;
  v8::Local<v8::Value> length;
  if (!CallDocument(document, "querySelector", selector).ToLocal(&element) ||
      !element->IsObject() || !document->FrameElements().ToLocal(&frames) ||
      !frames->IsObject() ||
      !frames.As<v8::Object>()
           ->Get(realm, gin::StringToV8(isolate, "length"))
           .ToLocal(&length) ||
      !length->IsUint32()) {
    return nullptr;
  }
  const uint32_t count = length.As<v8::Uint32>()->Value();
  for (uint32_t index = 0; index < count; ++index) {
    v8::Local<v8::Value> frame_element;
    if (!frames.As<v8::Object>()->Get(realm, index).ToLocal(&frame_element)) {
      return nullptr;
    }
    // Strict equality on objects compares identity, so two iframes with the same attributes are
    // still told apart.
    if (!frame_element->StrictEquals(element)) {
      continue;
    }
    for (WebLocalFrame* child : ChildFrames()) {
      if (child->index_in_parent() == static_cast<int>(index)) {
        return child;
      }
    }
    // The element is an iframe, but no frame of this renderer has its index, as when the child
    // lives in another renderer. An element holds one position, so looking further is useless.
    return nullptr;
  }
  return nullptr;
}

}  // namespace blink
