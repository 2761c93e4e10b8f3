/*
 * Carries referrer policies from a document's elements to the frame. For meta elements,
 * `WatchReferrerMeta` hands the realm a host function, and `OnReferrerMeta` passes the string it
 * is called with to the frame. For child frames, `ChildFrameReferrerPolicy` reads the element's
 * attribute when asked.
 */
#include "platform/blink/renderer/page_referrer_meta.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/realm_host_function.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/net/url_request/referrer_policy.h"

namespace blink {
namespace {

// The library's sink for one document: it lives as long as its function,
// and reaches the frame only while the frame still shows that document
// (the frame's weak pointers go at each new document).
struct MetaSink {
  // Weak, so a function that outlives its document finds null here and does nothing.
  base::WeakPtr<WebLocalFrame> frame;
  v8::Global<v8::Function> function;
};

void OnReferrerMeta(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* sink = static_cast<MetaSink*>(info.Data().As<v8::External>()->Value());
  // The string test comes before the conversion; other values are ignored and leave the frame's
  // policy as it was.
  if (!sink->frame || info.Length() < 1 || !info[0]->IsString()) {
    return;
  }
  sink->frame->DidSetReferrerPolicy(Utf8Of(info.GetIsolate(), info[0]));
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
  auto sink = std::make_unique<MetaSink>();
  // Tied to the present document, so a new document needs another call of this function.
  sink->frame = frame->GetWeakPtr();
  GiveRealmHostFunction(document, &OnReferrerMeta, std::move(sink),
                        "watchReferrerMeta");
}

std::string ChildFrameReferrerPolicy(WebLocalFrame* frame, size_t index) {
  PageDocument* document = frame->document();
  if (!document) {
    return std::string();
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> list;
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> get_attribute;
  v8::Local<v8::Value> value;
  v8::Local<v8::Value> argv[] = {
      v8::String::NewFromUtf8Literal(isolate, "referrerpolicy")};
  // Each step needs the one before it. An index past the end gives undefined, a missing attribute
  // gives null, and an exception gives an empty handle; all of them end in an empty string,
  // meaning no policy of its own.
  if (!document->FrameElements().ToLocal(&list) || !list->IsObject() ||
      !list.As<v8::Object>()
           ->Get(realm, static_cast<uint32_t>(index))
           .ToLocal(&element) ||
      !element->IsObject() ||
      !element.As<v8::Object>()
           ->Get(realm, v8::String::NewFromUtf8Literal(isolate, "getAttribute"))
           .ToLocal(&get_attribute) ||
      !get_attribute->IsFunction() ||
      !get_attribute.As<v8::Function>()
           ->Call(realm, element, 1, argv)
           .ToLocal(&value) ||
      !value->IsString()) {
    return std::string();
  }
  std::string token = Utf8Of(isolate, value);
  for (char& c : token) {
    // Makes the match ignore case: "No-Referrer" is looked up as "no-referrer". The cast to
    // unsigned is needed because `tolower` isn't defined for negative values, which bytes of
    // non-ASCII text can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // An unknown token is treated like a missing attribute; a known one is returned in lower case.
  return net::ReferrerPolicyFromToken(token) ? token : std::string();
}

}  // namespace blink
