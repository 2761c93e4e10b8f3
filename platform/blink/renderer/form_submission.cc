// A form submission's entry list, made in the page's world as its
// FormData makes one, so that `formdata` listeners there change what is
// submitted.

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {

// static
void PageNavigation::SubmissionEntries(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  // Without the page's world no listener can hear of it.
  if (!self || info.Length() < 2 || !self->frame_->HasWorld(kMainWorldId)) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> realm = isolate->GetCurrentContext();
  v8::Local<v8::Context> context = self->frame_->MainWorldScriptContext();
  DomWorld* world = context.IsEmpty() ? nullptr : DomWorld::From(context);
  v8::Local<v8::Object> helpers =
      world ? PageData::Helpers(context) : v8::Local<v8::Object>();
  if (helpers.IsEmpty()) {
    return;
  }
  v8::Local<v8::String> text;
  {
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> make;
    v8::Local<v8::Value> argv[2];
    v8::Local<v8::Value> made;
    if (!helpers->Get(context, gin::StringToV8(isolate, "submissionEntries"))
             .ToLocal(&make) ||
        !make->IsFunction() || !world->ToWorld(info[0]).ToLocal(&argv[0]) ||
        !world->ToWorld(info[1]).ToLocal(&argv[1]) ||
        !make.As<v8::Function>()
             ->Call(context, v8::Undefined(isolate), 2, argv)
             .ToLocal(&made)) {
      return;
    }
    if (made->IsNull()) {
      info.GetReturnValue().SetNull();
      return;
    }
    // Plain records cross into the document's realm as text.
    if (!made->IsArray() ||
        !v8::JSON::Stringify(context, made).ToLocal(&text)) {
      return;
    }
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> parsed;
  if (v8::JSON::Parse(realm, text).ToLocal(&parsed)) {
    info.GetReturnValue().Set(parsed);
  }
}

}  // namespace blink
