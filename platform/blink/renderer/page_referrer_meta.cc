#include "platform/blink/renderer/page_referrer_meta.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

// The library's sink for one document: it lives as long as its function,
// and reaches the frame only while the frame still shows that document
// (the frame's weak pointers go at each new document).
struct MetaSink {
  base::WeakPtr<WebLocalFrame> frame;
  v8::Global<v8::Function> function;
};

void OnReferrerMeta(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* sink = static_cast<MetaSink*>(info.Data().As<v8::External>()->Value());
  if (!sink->frame || info.Length() < 1 || !info[0]->IsString()) {
    return;
  }
  sink->frame->DidSetReferrerPolicy(Utf8Of(info.GetIsolate(), info[0]));
}

void FreeSink(const v8::WeakCallbackInfo<MetaSink>& info) {
  MetaSink* sink = info.GetParameter();
  sink->function.Reset();
  delete sink;
}

}  // namespace

void WatchReferrerMeta(WebLocalFrame* frame) {
  PageDocument* document = frame->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  auto* sink = new MetaSink{frame->GetWeakPtr(), {}};
  v8::Local<v8::Function> function;
  if (!v8::Function::New(realm, &OnReferrerMeta,
                         v8::External::New(isolate, sink))
           .ToLocal(&function)) {
    delete sink;
    return;
  }
  sink->function.Reset(isolate, function);
  sink->function.SetWeak(sink, &FreeSink, v8::WeakCallbackType::kParameter);
  v8::Local<v8::Value> argv[] = {document->document(), function};
  document->realm()->Call("watchReferrerMeta", 2, argv).IsEmpty();
}

}  // namespace blink
