/*
 * Connects a document's cookie accessor to its frame. Install makes a holder object whose internal
 * field points at this PageCookies, builds a getter and a setter that carry the holder as their
 * data, and passes both to the realm's setCookieHost. Script calls come back through the holder to
 * the frame. Reset nulls the field, so functions a page still holds find no owner: reads then give
 * an empty string and writes are dropped.
 */
#include "platform/blink/renderer/page_cookies.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <string>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {

PageCookies::PageCookies(WebLocalFrame* frame) : frame_(frame) {}

PageCookies::~PageCookies() {
  Reset();
}

void PageCookies::Install(PageDocument* document) {
  // The earlier document's holder has to be cleared first: overwriting cell_ alone would leave its
  // functions reaching this frame.
  Reset();
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> get;
  v8::Local<v8::Function> set;
  if (!document->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  if (!v8::Function::New(realm, &PageCookies::Get, cell).ToLocal(&get) ||
      !v8::Function::New(realm, &PageCookies::Set, cell).ToLocal(&set)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {document->document(), get, set};
  // An exception from the realm's script stays in try_catch.
  document->realm()->Call("setCookieHost", 3, argv).IsEmpty();
}

void PageCookies::Reset() {
  if (cell_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // The field goes before the handle, because the functions keep the holder alive after cell_ lets
  // go of it.
  cell_.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
  cell_.Reset();
}

// static
PageCookies* PageCookies::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PageCookies*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
}

// static
void PageCookies::Get(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageCookies* self = From(info);
  const std::string cookie =
      self ? self->frame_->DocumentCookie() : std::string();
  info.GetReturnValue().Set(gin::StringToV8(info.GetIsolate(), cookie));
}

// static
void PageCookies::Set(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageCookies* self = From(info);
  if (!self || info.Length() < 1 || !info[0]->IsString()) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::String::Utf8Value line(isolate, info[0]);
  // Null when the conversion failed. The explicit length keeps embedded NUL characters.
  if (*line) {
    self->frame_->SetDocumentCookie(std::string(*line, line.length()));
  }
}

}  // namespace blink
