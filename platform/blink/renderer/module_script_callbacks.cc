/*
 * Answers V8's two module hooks, `import()` and `import.meta`, for the page's own scripts. Both go
 * from the calling context to its frame and on to the document's script runner, which resolves
 * specifiers, loads graphs and knows its modules' URLs. The URL bound to `import.meta.resolve`
 * when it is made is later the base that function resolves against. No state is held here.
 */
#include "platform/blink/renderer/module_script_callbacks.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>

#include <string>

#include "platform/blink/renderer/document_script_runner.h"
#include "platform/blink/renderer/module_types.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // The conversion leaves a null pointer when it fails, as for a Symbol; the result is then the
  // empty string.
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// The runner of the document whose main world `context` is; null for any
// other context.
DocumentScriptRunner* RunnerOf(v8::Local<v8::Context> context) {
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  // The last test turns away a context that still maps to the frame but is not its present main
  // world one.
  if (!frame || WebLocalFrame::WorldIdOfContext(context) != kMainWorldId ||
      frame->MainWorldScriptContext() != context) {
    return nullptr;
  }
  return frame->script_runner();
}

// `import.meta.resolve(specifier)`: the URL the module's imports would
// load for it.
void ResolveFromModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The data is the module URL that `InitializeImportMeta` bound to the function, so it works
  // without `meta` as its receiver.
  const GURL base(TextOf(isolate, info.Data()));
  DocumentScriptRunner* runner = RunnerOf(isolate->GetCurrentContext());
  // A call with no argument acts like one with `undefined`, whose string form is this very word.
  const std::string specifier =
      info.Length() > 0 ? TextOf(isolate, info[0]) : std::string("undefined");
  if (!runner) {
    isolate->ThrowException(v8::Exception::TypeError(
        V8Text(isolate, "The module's document is gone")));
    return;
  }
  const ImportMap::Resolution resolution =
      runner->ResolveSpecifier(base, specifier);
  if (!resolution.url.is_valid()) {
    isolate->ThrowException(
        v8::Exception::TypeError(V8Text(isolate, resolution.error)));
    return;
  }
  info.GetReturnValue().Set(V8Text(isolate, resolution.url.spec()));
}

}  // namespace

v8::MaybeLocal<v8::Promise> ImportModuleDynamically(
    v8::Local<v8::Context> context,
    v8::Local<v8::Data> /*host_defined_options*/,
    v8::Local<v8::Value> resource_name,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions) {
  v8::Isolate* isolate = context->GetIsolate();
  DocumentScriptRunner* runner = RunnerOf(context);
  if (!runner) {
    return RejectedImport(context, "Modules cannot be imported here");
  }
  // A script's own URL resolves its imports; one without a URL of its own
  // (an evaluated string) resolves against the document's base URL.
  GURL base(resource_name.IsEmpty() ? std::string()
                                    : TextOf(isolate, resource_name));
  if (!base.is_valid()) {
    // `RunnerOf` found a runner through this same frame, so the frame is not null here.
    base = WebLocalFrame::FrameForContext(context)->document()->base_url();
  }
  return runner->ImportDynamically(
      context, base, TextOf(isolate, specifier),
      AssertedModuleType(context, import_assertions,
                         /*with_positions=*/false));
}

void InitializeImportMeta(v8::Local<v8::Context> context,
                          v8::Local<v8::Module> module,
                          v8::Local<v8::Object> meta) {
  DocumentScriptRunner* runner = RunnerOf(context);
  const std::string url = runner ? runner->MetaUrlOfModule(module) : "";
  if (url.empty()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> base = V8Text(isolate, url);
  (void)meta->CreateDataProperty(context, V8Text(isolate, "url"), base)
      .IsNothing();
  v8::Local<v8::Function> resolve;
  // The 1 is the function's `length`, and `kThrow` makes `new` on it throw. If the function cannot
  // be made, `meta` keeps just its `url`.
  if (v8::Function::New(context, &ResolveFromModule, base, 1,
                        v8::ConstructorBehavior::kThrow)
          .ToLocal(&resolve)) {
    (void)meta->CreateDataProperty(context, V8Text(isolate, "resolve"), resolve)
        .IsNothing();
  }
}

// V8 holds one callback of each kind per isolate and calls it for all contexts there, which is why
// both go through `RunnerOf` first.
void InstallModuleScriptCallbacks(v8::Isolate* isolate) {
  isolate->SetHostImportModuleDynamicallyCallback(&ImportModuleDynamically);
  isolate->SetHostInitializeImportMetaObjectCallback(&InitializeImportMeta);
}

}  // namespace blink
