#ifndef PLATFORM_BLINK_RENDERER_REALM_HOST_FUNCTION_H_
#define PLATFORM_BLINK_RENDERER_REALM_HOST_FUNCTION_H_

#include <v8-context.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <memory>

#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/realm_host_data.h"

namespace blink {

// Hands `document`'s realm a native function as `watcher(document,
// function)`; `host` (a struct with a `v8::Global<v8::Function> function`)
// is the function's data and is freed when the realm lets go of it, or
// with the realm. Needs
// a handle scope and the document's context entered.
template <typename Host>
void GiveRealmHostFunction(PageDocument* document,
                           v8::FunctionCallback callback,
                           std::unique_ptr<Host> host,
                           const char* watcher) {
  v8::Isolate* isolate = document->isolate();
  v8::Local<v8::Context> context = document->context();
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, callback,
                         v8::External::New(isolate, host.get()))
           .ToLocal(&function)) {
    return;
  }
  Host* kept = host.release();
  kept->function.Reset(isolate, function);
  KeepRealmHostData(document->realm().get(), kept,
                    [](void* data) { delete static_cast<Host*>(data); });
  kept->function.SetWeak(
      kept,
      [](const v8::WeakCallbackInfo<Host>& data) {
        ForgetRealmHostData(data.GetParameter());
        delete data.GetParameter();
      },
      v8::WeakCallbackType::kParameter);
  v8::Local<v8::Value> argv[] = {document->document(), function};
  document->realm()->Call(watcher, 2, argv).IsEmpty();
}

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_REALM_HOST_FUNCTION_H_
