/*
 * Gives a document's script a native function that tells which MIME type a plugin would serve for
 * a URL and type. WatchPluginLookups puts the frame in a host and hands it, with Lookup, to the
 * document's realm; each call gets the host back from the function's data and asks the frame's
 * client synchronously.
 */
#include "platform/blink/renderer/page_plugin_lookup.h"

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>

#include <memory>
#include <string>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/realm_host_function.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// A document's lookup host: its frame, which outlives the document.
struct LookupHost {
  WebLocalFrame* frame = nullptr;
  v8::Global<v8::Function> function;
};

// (url, type) -> the MIME type the plugin showing it serves, or null.
void Lookup(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The data must be the LookupHost that was handed over together with this function.
  auto* host =
      static_cast<LookupHost*>(info.Data().As<v8::External>()->Value());
  // Set first, so that each early return below, and an empty answer, gives null.
  info.GetReturnValue().SetNull();
  std::string url;
  std::string type;
  if (info.Length() < 2 || !gin::ConvertFromV8(isolate, info[0], &url) ||
      !gin::ConvertFromV8(isolate, info[1], &type)) {
    return;
  }
  WebLocalFrame* frame = host->frame;
  // No synchronous question leaves a frame being detached.
  if (!frame || frame->is_detaching() || !frame->plugin_lookup_client()) {
    return;
  }
  const std::string found =
      frame->plugin_lookup_client()->FindPluginMimeType(url, type);
  if (!found.empty()) {
    info.GetReturnValue().Set(gin::StringToV8(isolate, found));
  }
}

}  // namespace

void WatchPluginLookups(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  auto host = std::make_unique<LookupHost>();
  host->frame = frame;
  // Ownership of the host moves to the realm's side here.
  GiveRealmHostFunction(document, &Lookup, std::move(host),
                        "watchPluginLookups");
}

}  // namespace blink
