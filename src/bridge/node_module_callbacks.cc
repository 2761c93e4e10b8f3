// `import()` and `import.meta` in renderers, where the page's scripts and
// Node.js share one isolate: each call goes to the engine or to Node.js's
// module loader by the context and the script that asks.

#include <node.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include "platform/blink/renderer/module_script_callbacks.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/process_type_flags.h"

namespace vireo {
namespace {

// Null until a chooser is set. In a renderer, null sends every import from a Node context to
// Node.js's loader; with a chooser set, a true result picks that loader and false picks the page
// engine.
NodeRuntimeHost::NodeImportChooser g_import_chooser = nullptr;

// Node.js marks the scripts it compiles with host-defined options of this
// many entries.
constexpr int kNodeHostDefinedOptionsLength = 9;

// The name alone identifies the private symbol, so script on the page cannot reach the hand-off
// object by listing or reading the global's properties.
constexpr char kModuleHandOffKey[] = "vireo.nodeModuleHandOff";

// Node.js's module loader for the context's own scripts: `import()`
// resolves against the asking script (a path or a URL) as Node's loader
// does, and `import.meta` of a module that loader made is the loader's.
constexpr char kModuleHandOffSource[] = R"(
const { esmLoader } = require('internal/process/esm_loader');
const { pathToFileURL } = require('internal/url');
const parentOf = (name) => {
  if (typeof name !== 'string' || name === '') {
    return pathToFileURL(`${process.cwd()}/`).href;
  }
  try {
    return new URL(name).href;
  } catch {
    return pathToFileURL(name).href;
  }
};
return {
  import(specifier, referrer, pairs) {
    const attributes = { __proto__: null };
    for (let i = 0; i + 1 < pairs.length; i += 2) {
      attributes[pairs[i]] = pairs[i + 1];
    }
    return esmLoader.import(specifier, parentOf(referrer), attributes);
  },
  meta(meta, namespace) {
    for (const [url, jobs] of esmLoader.loadCache) {
      for (const job of Object.values(jobs)) {
        let own = false;
        try {
          own = job?.module?.getNamespace() === namespace;
        } catch {}
        if (own) {
          esmLoader.importMetaInitialize(meta, { url });
          return;
        }
      }
    }
  },
};
)";

// Takes the length from the view, so the text needs no closing NUL. `ToLocalChecked` ends the
// process if the string cannot be made, so this is for short, fixed texts.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// `ForApi` looks the name up in a registry of the isolate, so the write in `AddModuleHandOff` and
// the read in `HandOff` get the same symbol without a stored handle.
v8::Local<v8::Private> HandOffKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, kModuleHandOffKey));
}

// The context's hand-off function `name`; empty when Node.js did not boot
// there.
v8::Local<v8::Function> HandOff(v8::Local<v8::Context> context,
                                const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> hand_off;
  v8::Local<v8::Value> function;
  // The tests run in order, each filling the value that the next one reads. A missing private
  // property reads as undefined rather than failing, so `IsObject` is what catches a context
  // without a hand-off.
  if (!context->Global()
           ->GetPrivate(context, HandOffKey(isolate))
           .ToLocal(&hand_off) ||
      !hand_off->IsObject() ||
      !hand_off.As<v8::Object>()
           ->Get(context, Text(isolate, name))
           .ToLocal(&function) ||
      !function->IsFunction()) {
    return {};
  }
  return function.As<v8::Function>();
}

bool IsNodeContext(v8::Local<v8::Context> context) {
  return node::GetCurrentEnvironment(context) != nullptr;
}

// Goes by the array's length alone, so the constant must match the number of entries Node.js uses;
// otherwise the chooser is told false for Node.js's own scripts.
bool IsNodeScript(v8::Local<v8::Data> host_defined_options) {
  return !host_defined_options.IsEmpty() &&
         host_defined_options->IsFixedArray() &&
         host_defined_options.As<v8::FixedArray>()->Length() ==
             kNodeHostDefinedOptionsLength;
}

// Turns a failure into a promise that `import()` can hand to its caller, who sees a rejection
// instead of a synchronous throw. Empty only when no resolver can be made.
v8::MaybeLocal<v8::Promise> RejectedPromise(v8::Local<v8::Context> context,
                                            v8::Local<v8::Value> reason) {
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
    return {};
  }
  (void)resolver->Reject(context, reason).IsNothing();
  return resolver->GetPromise();
}

// Calls the script's `import` with the specifier, the asking script's name and the attributes, and
// passes on the promise it returns. Failures become rejections, except termination, which gives an
// empty result.
v8::MaybeLocal<v8::Promise> NodeImport(v8::Local<v8::Context> context,
                                       v8::Local<v8::Value> resource_name,
                                       v8::Local<v8::String> specifier,
                                       v8::Local<v8::FixedArray> assertions) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> import = HandOff(context, "import");
  if (import.IsEmpty()) {
    return RejectedPromise(
        context,
        v8::Exception::TypeError(
            Text(isolate, "Node.js cannot import modules in this context")));
  }
  v8::Local<v8::Array> pairs = v8::Array::New(isolate);
  // Keeps the flat layout of keys and values that the script reads in steps of two. For a JSON
  // import the entries "type", "json" become `attributes.type = 'json'`: the loop takes i = 0,
  // then stops at i = 2 because 3 is not below 2. An empty handle gives no attributes.
  for (int i = 0; !assertions.IsEmpty() && i < assertions->Length(); ++i) {
    v8::Local<v8::Data> entry = assertions->Get(context, i);
    // A `v8::Data` need not be a script value, and the cast below is valid only for one that is.
    if (entry->IsValue()) {
      (void)pairs->Set(context, i, entry.As<v8::Value>()).IsNothing();
    }
  }
  // The order matches the script's `import(specifier, referrer, pairs)`. An undefined referrer
  // makes `parentOf` resolve against the working directory.
  v8::Local<v8::Value> argv[] = {specifier,
                                 resource_name.IsEmpty()
                                     ? v8::Undefined(isolate).As<v8::Value>()
                                     : resource_name,
                                 pairs};
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  if (!import->Call(context, v8::Undefined(isolate), 3, argv)
           .ToLocal(&result) ||
      !result->IsPromise()) {
    // A termination is no ordinary exception that a promise could carry; it must go on up the
    // stack so that the script really stops.
    if (try_catch.HasTerminated()) {
      try_catch.ReThrow();
      return {};
    }
    return RejectedPromise(
        context, try_catch.HasCaught()
                     ? try_catch.Exception()
                     : v8::Exception::TypeError(Text(isolate, "import failed"))
                           .As<v8::Value>());
  }
  return result.As<v8::Promise>();
}

}  // namespace

// static
void NodeRuntimeHost::SetNodeImportChooser(NodeImportChooser chooser) {
  // One chooser serves the whole process; a later call replaces the earlier one, and null brings
  // back the default.
  g_import_chooser = chooser;
}

// static
void NodeRuntimeHost::AddModuleHandOff(v8::Local<v8::Context> context,
                                       v8::Local<v8::Value> native_require,
                                       v8::Local<v8::Object> process) {
  // Must run after Node.js has started in this context, or its start-up would replace these
  // callbacks. They belong to the isolate, not the context, so they also get calls from contexts
  // without Node.js and have to sort them out themselves.
  v8::Isolate* isolate = context->GetIsolate();
  // Node.js's start-up put its own there, which know no page.
  isolate->SetHostImportModuleDynamicallyCallback(
      &NodeRuntimeHost::OnDynamicImport);
  isolate->SetHostInitializeImportMetaObjectCallback(
      &NodeRuntimeHost::OnInitializeImportMeta);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> parameters[] = {Text(isolate, "require"),
                                        Text(isolate, "process")};
  v8::ScriptCompiler::Source source(Text(isolate, kModuleHandOffSource));
  v8::Local<v8::Function> make;
  v8::Local<v8::Value> argv[] = {native_require, process};
  v8::Local<v8::Value> hand_off;
  // The source is compiled as a function body, which is why it may end in a top-level `return`.
  // `native_require` has to reach Node.js's internal modules, since the body loads two of them at
  // once.
  if (!v8::ScriptCompiler::CompileFunction(context, &source, 2, parameters)
           .ToLocal(&make) ||
      !make->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&hand_off)) {
    // The exception stays in `try_catch` and the key stays unset. Later `import()` calls through
    // `NodeImport` then reject with a TypeError, and `import.meta` gets nothing from Node.js.
    return;
  }
  (void)context->Global()
      ->SetPrivate(context, HandOffKey(isolate), hand_off)
      .IsNothing();
}

// static
v8::MaybeLocal<v8::Promise> NodeRuntimeHost::OnDynamicImport(
    v8::Local<v8::Context> context,
    v8::Local<v8::Data> host_defined_options,
    v8::Local<v8::Value> resource_name,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions) {
  const bool node_context = IsNodeContext(context);
  if (!InRendererProcess()) {
    // Outside renderers only Node.js's contexts import.
    if (!node_context) {
      return {};
    }
    return NodeImport(context, resource_name, specifier, import_assertions);
  }
  // A page's main world can be a Node context too, so the context alone does not settle it; the
  // chooser also learns whether Node.js compiled the asking script.
  if (node_context &&
      (!g_import_chooser ||
       g_import_chooser(context, IsNodeScript(host_defined_options)))) {
    return NodeImport(context, resource_name, specifier, import_assertions);
  }
  return blink::ImportModuleDynamically(context, host_defined_options,
                                        resource_name, specifier,
                                        import_assertions);
}

// static
void NodeRuntimeHost::OnInitializeImportMeta(v8::Local<v8::Context> context,
                                             v8::Local<v8::Module> module,
                                             v8::Local<v8::Object> meta) {
  if (InRendererProcess()) {
    // The engine's modules first: a page's main world is a Node context
    // too.
    blink::InitializeImportMeta(context, module, meta);
    v8::Isolate* isolate = context->GetIsolate();
    // An own `url` is the sign that the engine knew the module and filled in `meta`. Without it,
    // the module may be one that Node.js's loader made, so the search goes on below.
    if (meta->HasOwnProperty(context, Text(isolate, "url")).FromMaybe(false)) {
      return;
    }
  }
  // V8 allows `GetModuleNamespace` only from the instantiated state on; calling it earlier is a
  // fatal error.
  if (!IsNodeContext(context) ||
      module->GetStatus() < v8::Module::kInstantiated) {
    return;
  }
  v8::Local<v8::Function> initialize = HandOff(context, "meta");
  if (initialize.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // The namespace object serves as the module's identity: the script walks the loader's cache
  // until a job's module has the same one, then uses that entry's URL. With no match, `meta` stays
  // as it is.
  v8::Local<v8::Value> argv[] = {meta, module->GetModuleNamespace()};
  v8::TryCatch try_catch(isolate);
  (void)initialize->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty();
  // Other exceptions end here with `try_catch`, so a failing hand-off does not break the module
  // that reads `import.meta`.
  if (try_catch.HasTerminated()) {
    try_catch.ReThrow();
  }
}

}  // namespace vireo
