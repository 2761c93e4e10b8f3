// Whether the frame's window has the page's focus, as the browser tells
// it, and a script's focus() of a window.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

void WebLocalFrame::ApplyWindowFocus(bool notify) {
  if (!document_ || !page_state_.focus_known) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {
      document_->window(), v8::Boolean::New(isolate_, page_state_.focused),
      v8::Boolean::New(isolate_, page_state_.focus_within),
      v8::Boolean::New(isolate_, notify)};
  // A listener that throws is reported by its world.
  document_->realm()->Call("setWindowFocus", 4, argv).IsEmpty();
}

void WebLocalFrame::FocusWindow(int32_t target) {
  // The top window takes the focus back from the iframe it was on.
  if (target == 0 && IsMainFrame() && document_) {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> realm = document_->context();
    v8::Context::Scope realm_scope(realm);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document_->document()};
    document_->realm()->Call("blurFrameElement", 1, argv).IsEmpty();
  }
  if (document_observer_) {
    document_observer_->FocusWindow(target);
  }
}

}  // namespace blink
