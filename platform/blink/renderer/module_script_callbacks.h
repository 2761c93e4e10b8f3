#ifndef PLATFORM_BLINK_RENDERER_MODULE_SCRIPT_CALLBACKS_H_
#define PLATFORM_BLINK_RENDERER_MODULE_SCRIPT_CALLBACKS_H_

#include <v8-callbacks.h>
#include <v8-context.h>
#include <v8-data.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-script.h>

namespace blink {

// The engine's `import()`: a page's main world loads the module graph
// through its document's module map (and so through the frame's loaders);
// any other context gets a promise rejected with a TypeError.
v8::MaybeLocal<v8::Promise> ImportModuleDynamically(
    v8::Local<v8::Context> context,
    v8::Local<v8::Data> host_defined_options,
    v8::Local<v8::Value> resource_name,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions);

// The engine's `import.meta` of a document's module: `url` and `resolve`.
// A module no document loaded gets nothing.
void InitializeImportMeta(v8::Local<v8::Context> context,
                          v8::Local<v8::Module> module,
                          v8::Local<v8::Object> meta);

// Puts both on `isolate`; an embedder that runs other scripts there may
// put its own in their place, handing the page's contexts to these.
void InstallModuleScriptCallbacks(v8::Isolate* isolate);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_MODULE_SCRIPT_CALLBACKS_H_
