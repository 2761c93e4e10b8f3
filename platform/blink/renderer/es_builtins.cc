#include "platform/blink/renderer/es_builtins.h"

#include <v8-exception.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/renderer/first_read_globals.h"

// The bundle's bytes, placed by the assembler from the build's output file.
extern "C" const char vireo_es_builtins_bundle_start[];
extern "C" const char vireo_es_builtins_bundle_end[];
// The zero byte follows the end label, so the measured length leaves it out; .previous returns to
// the section the compiler was filling.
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

namespace {

// What the bundle (tools/dom-bundle/es-builtins.js) installs, by the
// object it installs on; "%TypedArray%" is the typed arrays' own base.
struct BuiltInGroup {
  const char* constructor;
  bool on_prototype;
  const char* names[8];
};
constexpr BuiltInGroup kBuiltIns[] = {
    {"Array", true, {"toReversed", "toSorted", "toSpliced", "with"}},
    {"%TypedArray%", true, {"toReversed", "toSorted", "with"}},
    {"Object", false, {"groupBy"}},
    {"Map", false, {"groupBy"}},
    {"Promise", false, {"withResolvers"}},
    {"Array", false, {"fromAsync"}},
    {"Set",
     true,
     {"difference", "intersection", "isDisjointFrom", "isSubsetOf",
      "isSupersetOf", "symmetricDifference", "union"}},
    {"String", true, {"isWellFormed", "toWellFormed"}},
};

// True while the bundle runs: the library then finds the names it
// installs absent, as they are until it does.
thread_local bool g_installing = false;

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text,
                                 v8::NewStringType::kInternalized)
      .ToLocalChecked();
}

v8::Local<v8::Private> RanKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "vireo:es-builtins-ran"));
}

// The global bindings the bundle finds its targets through.
constexpr const char* kBundleGlobals[] = {
    "Array", "Int8Array", "Object", "Map", "Promise", "Set", "String"};

v8::Local<v8::Private> GlobalsKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             Text(isolate, "vireo:es-builtins-globals"));
}

// The object of `group`, from the constructors `global` holds.
v8::MaybeLocal<v8::Object> HolderOf(v8::Local<v8::Context> context,
                                    v8::Local<v8::Object> global,
                                    const BuiltInGroup& group) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> constructor;
  const bool typed = std::string_view(group.constructor) == "%TypedArray%";
  if (!global
           ->Get(context,
                 Text(isolate, typed ? "Int8Array" : group.constructor))
           .ToLocal(&constructor) ||
      !constructor->IsObject()) {
    return {};
  }
  if (typed) {
    constructor = constructor.As<v8::Object>()->GetPrototype();
    if (!constructor->IsObject()) {
      return {};
    }
  }
  v8::Local<v8::Value> holder = constructor;
  if (group.on_prototype && !constructor.As<v8::Object>()
                                 ->Get(context, Text(isolate, "prototype"))
                                 .ToLocal(&holder)) {
    return {};
  }
  if (!holder->IsObject()) {
    return {};
  }
  return holder.As<v8::Object>();
}

v8::Local<v8::Private> LazyKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(
      isolate,
      Text(isolate, (std::string("vireo:es-builtin:") + name).c_str()));
}

// A name the world changed (assigned, defined, deleted) before its first
// read: the library would set it over, so it is put back as the world left
// it once the library ran.
struct Changed {
  v8::Local<v8::Object> holder;
  v8::Local<v8::String> key;
  // Empty for a name deleted.
  v8::Local<v8::Object> descriptor;
};

// With `leftover`, the names still unread instead (the bundle ran and left
// them: the engine lacks them and so does the world).
std::vector<Changed> FindChanged(v8::Local<v8::Context> context,
                                 v8::Local<v8::Object> pristine,
                                 bool leftover) {
  v8::Isolate* isolate = context->GetIsolate();
  std::vector<Changed> changed;
  for (const BuiltInGroup& group : kBuiltIns) {
    v8::Local<v8::Object> holder;
    if (!HolderOf(context, pristine, group).ToLocal(&holder)) {
      continue;
    }
    for (const char* name : group.names) {
      if (!name) {
        break;
      }
      if (!holder->HasPrivate(context, LazyKey(isolate, name))
               .FromMaybe(false)) {
        continue;
      }
      v8::Local<v8::String> key = Text(isolate, name);
      if (!holder->HasOwnProperty(context, key).FromMaybe(true)) {
        changed.push_back({holder, key, {}});
        continue;
      }
      // Ours reads as undefined while the library runs; a value or an
      // accessor is the world's.
      v8::Local<v8::Value> descriptor;
      v8::Local<v8::Value> value;
      if (!holder->GetOwnPropertyDescriptor(context, key)
               .ToLocal(&descriptor) ||
          !descriptor->IsObject()) {
        continue;
      }
      v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
      const bool ours =
          holder->HasRealNamedCallbackProperty(context, key).FromMaybe(false) &&
          fields->HasOwnProperty(context, Text(isolate, "value"))
              .FromMaybe(false) &&
          fields->Get(context, Text(isolate, "value")).ToLocal(&value) &&
          value->IsUndefined();
      if (ours == leftover) {
        changed.push_back(
            {holder, key, leftover ? v8::Local<v8::Object>() : fields});
      }
    }
  }
  return changed;
}

void PutBack(v8::Local<v8::Context> context,
             const std::vector<Changed>& changed) {
  for (const Changed& entry : changed) {
    PutPropertyBack(context, entry.holder, entry.key, entry.descriptor);
  }
}

// Runs the bundle in `context` unless it ran there already; false when it
// had.
bool RunBundleOnce(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  if (global->HasPrivate(context, RanKey(isolate)).FromMaybe(true)) {
    return false;
  }
  global->SetPrivate(context, RanKey(isolate), v8::True(isolate)).Check();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const std::string_view text(
      vireo_es_builtins_bundle_start,
      static_cast<size_t>(vireo_es_builtins_bundle_end -
                          vireo_es_builtins_bundle_start));
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  if (!v8::String::NewFromOneByte(
           isolate, reinterpret_cast<const uint8_t*>(text.data()),
           v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&source)) {
    return true;
  }
  v8::ScriptOrigin origin(isolate, Text(isolate, "vireo:es-builtins"));
  v8::Local<v8::Value> stored;
  if (!global->GetPrivate(context, GlobalsKey(isolate)).ToLocal(&stored) ||
      !stored->IsObject()) {
    return true;
  }
  v8::Local<v8::Object> pristine = stored.As<v8::Object>();
  const bool installing = g_installing;
  g_installing = true;
  const std::vector<Changed> changed = FindChanged(context, pristine, false);
  // While the bundle runs, the globals it reads are the world's own
  // constructors again, whatever the world bound to their names since.
  std::vector<Changed> rebound;
  for (const char* name : kBundleGlobals) {
    v8::Local<v8::String> key = Text(isolate, name);
    v8::Local<v8::Value> own;
    v8::Local<v8::Value> now;
    v8::Local<v8::Value> descriptor;
    if (!pristine->Get(context, key).ToLocal(&own) ||
        (global->HasOwnProperty(context, key).FromMaybe(false) &&
         global->Get(context, key).ToLocal(&now) && now->StrictEquals(own))) {
      continue;
    }
    rebound.push_back({global, key, {}});
    if (global->HasOwnProperty(context, key).FromMaybe(false) &&
        global->GetOwnPropertyDescriptor(context, key).ToLocal(&descriptor) &&
        descriptor->IsObject()) {
      rebound.back().descriptor = descriptor.As<v8::Object>();
    }
    global->Delete(context, key).FromMaybe(false);
    global->DefineOwnProperty(context, key, own, v8::DontEnum).FromMaybe(false);
  }
  if (v8::Script::Compile(context, source, &origin).ToLocal(&script)) {
    script->Run(context).IsEmpty();
  }
  PutBack(context, rebound);
  PutBack(context, changed);
  PutBack(context, FindChanged(context, pristine, true));
  g_installing = installing;
  return true;
}

// A name not yet read: the bundle runs in the world of the object holding
// it, which then holds the library's own function.
void FirstRead(v8::Local<v8::Name> name,
               const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (g_installing) {
    return;
  }
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Context> context;
  if (!holder->GetCreationContext().ToLocal(&context) ||
      !RunBundleOnce(context)) {
    return;
  }
  v8::Local<v8::Value> value;
  if (holder->GetRealNamedProperty(context, name).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// A name assigned before it was read: the value is an ordinary property
// from then on, as over the engine's own built-in.
void FirstWrite(v8::Local<v8::Name> name,
                v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WriteOverLazyName(isolate->GetCurrentContext(), info.This(), info.Holder(),
                    name, value, info);
}

}  // namespace

// The library's code is long and runs in each world; most worlds use none
// of what it adds. Each missing name is put in place, as the engine's
// built-ins are (writable, configurable, not enumerable), and the library
// runs in its world on the first read of any of them.
void InstallEsBuiltins(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Object> pristine =
      v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  for (const char* name : kBundleGlobals) {
    v8::Local<v8::Value> value;
    if (global->Get(context, Text(isolate, name)).ToLocal(&value)) {
      pristine->Set(context, Text(isolate, name), value).FromMaybe(false);
    }
  }
  global->SetPrivate(context, GlobalsKey(isolate), pristine).FromMaybe(false);
  for (const BuiltInGroup& group : kBuiltIns) {
    v8::Local<v8::Object> holder;
    if (!HolderOf(context, global, group).ToLocal(&holder)) {
      continue;
    }
    for (const char* name : group.names) {
      if (!name) {
        break;
      }
      v8::Local<v8::String> key = Text(isolate, name);
      if (holder->HasOwnProperty(context, key).FromMaybe(true)) {
        continue;
      }
      if (holder
              ->SetNativeDataProperty(context, key, &FirstRead, &FirstWrite, {},
                                      v8::DontEnum)
              .FromMaybe(false)) {
        holder->SetPrivate(context, LazyKey(isolate, name), v8::True(isolate))
            .FromMaybe(false);
      }
    }
  }
}

}  // namespace blink
