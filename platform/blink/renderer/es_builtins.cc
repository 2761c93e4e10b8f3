#include "platform/blink/renderer/es_builtins.h"

#include <v8-exception.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <string_view>

// The bundle's bytes, placed by the assembler from the build's output file.
extern "C" const char vireo_es_builtins_bundle_start[];
extern "C" const char vireo_es_builtins_bundle_end[];
__asm__(
    ".section .rodata\n"
    ".global vireo_es_builtins_bundle_start\n"
    ".global vireo_es_builtins_bundle_end\n"
    ".balign 16\n"
    "vireo_es_builtins_bundle_start:\n"
    ".incbin \"" VIREO_ES_BUILTINS_BUNDLE
    "\"\n"
    "vireo_es_builtins_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {

void InstallEsBuiltins(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const std::string_view text(
      vireo_es_builtins_bundle_start,
      static_cast<size_t>(vireo_es_builtins_bundle_end -
                          vireo_es_builtins_bundle_start));
  v8::Local<v8::String> source;
  v8::Local<v8::String> name;
  v8::Local<v8::Script> script;
  if (!v8::String::NewFromOneByte(
           isolate, reinterpret_cast<const uint8_t*>(text.data()),
           v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&source) ||
      !v8::String::NewFromUtf8(isolate, "vireo:es-builtins").ToLocal(&name)) {
    return;
  }
  v8::ScriptOrigin origin(isolate, name);
  if (v8::Script::Compile(context, source, &origin).ToLocal(&script)) {
    script->Run(context).IsEmpty();
  }
}

void WarmEsBuiltins(v8::Isolate* isolate) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  if (!context.IsEmpty()) {
    InstallEsBuiltins(context);
  }
}

}  // namespace blink
