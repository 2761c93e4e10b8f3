// The bridge module: the four functions preload scripts use to put values
// into another world of their frame.

#include <node.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/feature_list.h"
#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/module_binding.h"
#include "src/renderer/preload_realm.h"
#include "src/renderer/world_bridge.h"
#include "src/renderer/world_bridge_names.h"

namespace vireo {
namespace {

// Published values stay writable in their world when on.
constexpr base::Feature kWritablePublishFeature(
    "BridgePublishesWritableValues",
    base::FEATURE_DISABLED_BY_DEFAULT);

// The length is passed explicitly, so text with embedded NUL characters keeps its full size.
// ToLocalChecked() ends the process when V8 cannot make the string, so callers have no failure
// branch to handle.
v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// This only makes the exception pending; the caller must still return. A TryCatch that is open
// around the call would catch it, so errors meant for the script are thrown after such a block has
// closed.
void ThrowError(v8::Isolate* isolate, const std::string& text) {
  isolate->ThrowException(v8::Exception::Error(Text(isolate, text)));
}

// `format` must take exactly one int. For example, kArgumentNotReadFormat with 2 gives "Cannot
// read argument 2 of record."; a result longer than 127 characters would be cut.
std::string Format(const char* format, int value) {
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

// The caught exception as text, else `fallback`.
std::string CaughtText(v8::Isolate* isolate,
                       const v8::TryCatch& try_catch,
                       const char* fallback) {
  if (try_catch.HasCaught()) {
    // The conversion works as JavaScript's String() does, so an Error object reads as its name and
    // message. It can itself fail, leaving *text null; then, and for an empty string, the fallback
    // is used.
    v8::String::Utf8Value text(isolate, try_catch.Exception());
    if (*text && text.length() > 0)
      return std::string(*text, text.length());
  }
  return fallback;
}

// Follows `key_path` from `global` to the object that holds its last key.
bool WalkKeyPath(v8::Local<v8::Context> context,
                 v8::Local<v8::Object> global,
                 const std::vector<std::string>& key_path,
                 v8::Local<v8::Object>* holder) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> object = global;
  // The last key is left for the caller to set or define. With {"a", "b", "c"} the loop reads a
  // and then b, and the holder is b; with a single key the holder is `global` itself. Writing i +
  // 1 < size() rather than i < size() - 1 avoids unsigned wraparound on an empty path.
  for (size_t i = 0; i + 1 < key_path.size(); ++i) {
    v8::Local<v8::Value> next;
    // Intermediate objects are not created: a missing or primitive step ends the walk with false.
    // If a getter on the way threw, its exception stays pending.
    if (!object->Get(context, Text(isolate, key_path[i])).ToLocal(&next) ||
        !next->IsObject()) {
      return false;
    }
    object = next.As<v8::Object>();
  }
  *holder = object;
  return true;
}

// The main-world context of the frame `object` belongs to.
bool MainWorldOf(v8::Isolate* isolate,
                 v8::Local<v8::Object> object,
                 v8::Local<v8::Context>* main_world) {
  // The frame is found from the object's creation context, not from the calling context, so the
  // answer depends on where `object` was made.
  content::RenderFrame* render_frame = GetRenderFrameForObject(isolate, object);
  blink::WebLocalFrame* web_frame =
      render_frame ? render_frame->GetWebFrame() : nullptr;
  if (!web_frame)
    return false;
  *main_world = web_frame->MainWorldScriptContext();
  return !main_world->IsEmpty();
}

void FillWorldBridgeExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, kRunInWorldFunction,
                  base::BindRepeating(&WorldBridge::RunFunctionInWorld));
  SetExportMethod(isolate, exports, kPublishInWorldFunction,
                  base::BindRepeating(&WorldBridge::PublishInWorld));
  SetExportMethod(isolate, exports, kReplaceGlobalFunction,
                  base::BindRepeating(&WorldBridge::ReplaceMainWorldGlobal));
  SetExportMethod(isolate, exports, kRedefineGlobalFunction,
                  base::BindRepeating(&WorldBridge::RedefineMainWorldGlobal));
}

// Static storage keeps the record's address valid after RegisterWorldBridgeModule() has handed it
// over.
node::node_module g_world_bridge_record = VIREO_MODULE_BINDING_RECORD(
    kWorldBridgeModule,
    InitializeModuleBinding<&FillWorldBridgeExports>);

}  // namespace

void RegisterWorldBridgeModule() {
  RegisterModuleBinding(&g_world_bridge_record);
}

content::RenderFrame* GetRenderFrameForObject(v8::Isolate* /*isolate*/,
                                              v8::Local<v8::Object> object) {
  v8::Local<v8::Context> context;
  // Null here covers both an object without a creation context and, below, a context that belongs
  // to no frame; callers must check for it.
  if (!object->GetCreationContext().ToLocal(&context))
    return nullptr;
  blink::WebLocalFrame* web_frame =
      blink::WebLocalFrame::FrameForContext(context);
  return web_frame ? content::RenderFrame::FromWebFrame(web_frame) : nullptr;
}

// static
v8::MaybeLocal<v8::Context> WorldBridge::ResolveWorldContext(
    v8::Isolate* isolate,
    int world_id) {
  v8::Local<v8::Context> calling = isolate->GetCurrentContext();
  if (calling.IsEmpty())
    return {};
  // A service worker's preload realm reaches its worker's own context only.
  if (blink::ExecutionContextKindOf(calling) ==
      blink::ExecutionContextKind::kPreloadRealm) {
    // This is the one branch that throws its own error. The other empty results come back without
    // one from here, so a caller that wants to report them has to tell the two cases apart, as
    // RunFunctionInWorld does.
    if (world_id != 0) {
      ThrowError(isolate, kRealmWorldError);
      return {};
    }
    return GetServiceWorkerContextOfRealm(calling);
  }
  // Only a document's contexts have worlds; a frame's web frame gives them.
  content::RenderFrame* render_frame =
      GetRenderFrameForObject(isolate, calling->Global());
  blink::WebLocalFrame* web_frame =
      render_frame ? render_frame->GetWebFrame() : nullptr;
  if (!web_frame)
    return {};
  v8::Local<v8::Context> context =
      world_id == 0 ? web_frame->MainWorldScriptContext()
                    : web_frame->GetScriptContextFromWorldId(world_id);
  if (context.IsEmpty())
    return {};
  return context;
}

// static
v8::Local<v8::Value> WorldBridge::RunFunctionInWorld(v8::Isolate* isolate,
                                                     int32_t world_id,
                                                     gin::Arguments* args) {
  // The record is checked in the calling world, the function is rebuilt and called in the target
  // world, and the result is carried back. Each failing step leaves an exception pending and
  // returns undefined, which the script then does not see as a value.
  v8::Local<v8::Context> calling = isolate->GetCurrentContext();
  v8::Local<v8::Value> undefined = v8::Undefined(isolate);
  v8::Local<v8::Value> record_value;
  if (!args->GetNext(&record_value) || !record_value->IsObject()) {
    ThrowError(isolate, kMissingRecordError);
    return undefined;
  }
  v8::Local<v8::Object> record = record_value.As<v8::Object>();
  v8::Local<v8::Value> function_value;
  // Reading the member may run a getter. A getter that throws and a member that is not a function
  // are reported with the same fixed error.
  if (!record->Get(calling, Text(isolate, kRecordFunctionKey))
           .ToLocal(&function_value) ||
      !function_value->IsFunction()) {
    ThrowError(isolate, kRecordWithoutFunctionError);
    return undefined;
  }
  v8::Local<v8::Value> arguments_value;
  // Here a throwing getter keeps its own exception, so nothing is thrown on top of it.
  if (!record->Get(calling, Text(isolate, kRecordArgumentsKey))
           .ToLocal(&arguments_value)) {
    return undefined;
  }
  v8::Local<v8::Array> argument_list;
  // Undefined means no arguments and leaves `argument_list` empty, which is later counted as 0.
  // Null is not accepted in its place and gets the array error.
  if (!arguments_value->IsUndefined()) {
    if (!arguments_value->IsArray()) {
      ThrowError(isolate, kArgumentsNotArrayError);
      return undefined;
    }
    argument_list = arguments_value.As<v8::Array>();
  }
  v8::Local<v8::String> source_text;
  // This is the built-in Function.prototype.toString, so a toString property which the script put
  // on the function has no effect on the text.
  if (!function_value.As<v8::Function>()
           ->FunctionProtoToString(calling)
           .ToLocal(&source_text)) {
    ThrowError(isolate, kNoFunctionSourceError);
    return undefined;
  }
  v8::String::Utf8Value source_utf8(isolate, source_text);
  if (!*source_utf8) {
    ThrowError(isolate, kNoFunctionSourceError);
    return undefined;
  }

  v8::Local<v8::Context> target;
  {
    // The TryCatch shows whether ResolveWorldContext has already thrown. If so, that error is
    // passed on with ReThrow(), since the TryCatch would otherwise swallow it; if not, an error
    // naming the world id is made.
    v8::TryCatch try_catch(isolate);
    if (!ResolveWorldContext(isolate, world_id).ToLocal(&target)) {
      if (try_catch.HasCaught()) {
        try_catch.ReThrow();
      } else {
        ThrowError(isolate, Format(kNoWorldContextFormat, world_id));
      }
      return undefined;
    }
  }

  v8::Local<v8::Function> compiled;
  std::vector<v8::Local<v8::Value>> carried_arguments;
  v8::Local<v8::Value> result;
  {
    v8::Context::Scope target_scope(target);
    // Only the text crosses: the function runs with the target world's
    // built-ins and globals, never its closure.
    std::string script_text = "(";
    // The parentheses turn the text into an expression whose value is the function. Without them
    // "function f() {}" would be a declaration that yields undefined, and an anonymous function
    // would not parse. A method's shorthand text, such as "f() {}", still fails to compile in this
    // form.
    script_text.append(*source_utf8, source_utf8.length());
    script_text.append(")");
    std::string error_text;
    v8::Local<v8::Script> script;
    {
      // Only the message is kept from a failure in the target world. The new error is thrown once
      // this block has closed, because the TryCatch would catch it too; running and calling below
      // follow the same pattern.
      v8::TryCatch try_catch(isolate);
      if (!v8::Script::Compile(target, Text(isolate, script_text))
               .ToLocal(&script)) {
        error_text = CaughtText(isolate, try_catch, kCompileFailedFallback);
      }
    }
    if (script.IsEmpty()) {
      ThrowError(isolate, error_text);
      return undefined;
    }
    v8::Local<v8::Value> made;
    {
      v8::TryCatch try_catch(isolate);
      if (!script->Run(target).ToLocal(&made))
        error_text = CaughtText(isolate, try_catch, kRunFailedFallback);
    }
    if (made.IsEmpty()) {
      ThrowError(isolate, error_text);
      return undefined;
    }
    // Compiling proves only that the text parses. A class gets past this check as well, because
    // its constructor is a function, and then fails at the call below, as it is called without
    // `new`.
    if (!made->IsFunction()) {
      ThrowError(isolate, kNotAFunctionError);
      return undefined;
    }
    compiled = made.As<v8::Function>();

    // One memo serves the whole argument list, so an object listed twice, as in [o, o], can be
    // matched to the value already made for it. It holds local handles and must not outlive this
    // call.
    CopyMemo memo;
    uint32_t count = argument_list.IsEmpty() ? 0 : argument_list->Length();
    for (uint32_t i = 0; i < count; ++i) {
      v8::Local<v8::Value> argument;
      // A hole in the array reads as undefined and is carried as such; this fails only when
      // reading the element throws.
      if (!argument_list->Get(calling, i).ToLocal(&argument)) {
        ThrowError(isolate, Format(kArgumentNotReadFormat, i));
        return undefined;
      }
      v8::Local<v8::Value> carried;
      if (!CarryValue(calling, target, argument, calling->Global(), false,
                      CarryErrorSide::kThrowInSource, &memo)
               .ToLocal(&carried)) {
        ThrowError(isolate, Format(kArgumentNotCarriedFormat, i));
        return undefined;
      }
      carried_arguments.push_back(carried);
    }

    {
      v8::TryCatch try_catch(isolate);
      // With null as receiver, a sloppy-mode function sees the target world's global as `this`,
      // while a strict one sees null.
      if (!compiled
               ->Call(target, v8::Null(isolate),
                      static_cast<int>(carried_arguments.size()),
                      carried_arguments.data())
               .ToLocal(&result)) {
        error_text = CaughtText(isolate, try_catch, kCallFailedFallback);
      }
    }
    if (result.IsEmpty()) {
      ThrowError(isolate, error_text);
      return undefined;
    }
  }

  // The target scope has ended, so the result and any error from here on are made with the calling
  // context entered.
  v8::Context::Scope calling_scope(calling);
  std::string error_text;
  {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> carried;
    // Source and destination are swapped for the way back, and the call makes its own memo because
    // the earlier one maps objects in the other direction. The error side is therefore the target
    // world; its exception is caught here and only its text reaches the caller.
    if (CarryValue(target, calling, result, target->Global(), false,
                   CarryErrorSide::kThrowInSource)
            .ToLocal(&carried)) {
      return carried;
    }
    error_text = CaughtText(isolate, try_catch, kResultFailedFallback);
  }
  ThrowError(isolate, error_text);
  return undefined;
}

// static
void WorldBridge::PublishInWorld(v8::Isolate* isolate,
                                 int32_t world_id,
                                 const std::string& key,
                                 v8::Local<v8::Value> value,
                                 gin::Arguments* /*args*/) {
  v8::Local<v8::Context> calling = isolate->GetCurrentContext();
  if (calling.IsEmpty())
    return;
  v8::Local<v8::Context> target;
  if (!ResolveWorldContext(isolate, world_id).ToLocal(&target))
    return;
  v8::Context::Scope target_scope(target);
  v8::Local<v8::Object> global = target->Global();
  v8::Local<v8::String> name = Text(isolate, key);
  // Has() also looks along the prototype chain, so an inherited name such as "toString" is refused
  // too, not just the global's own keys. Nothing means that the lookup itself threw.
  v8::Maybe<bool> taken = global->Has(target, name);
  if (taken.IsNothing())
    return;
  if (taken.FromJust()) {
    ThrowError(isolate, kKeyTakenError);
    return;
  }
  v8::Local<v8::Value> carried;
  if (!CarryValue(calling, target, value, calling->Global(), false,
                  CarryErrorSide::kThrowInSource)
           .ToLocal(&carried)) {
    return;
  }
  // Plain assignment leaves the property writable and the carried value unfrozen.
  if (base::FeatureList::IsEnabled(kWritablePublishFeature)) {
    global->Set(target, name, carried).FromMaybe(false);
    return;
  }
  // Primitives have nothing to freeze, and typed arrays are skipped because V8 throws when asked
  // to freeze one that has elements. If FreezeAll fails, the key is not defined at all, so a
  // partly frozen value is not published.
  if (!carried->IsObject() || carried->IsTypedArray() ||
      FreezeAll(carried.As<v8::Object>(), target, {})) {
    global
        ->DefineOwnProperty(
            target, name, carried,
            static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete))
        .FromMaybe(false);
  }
}

// static
bool WorldBridge::FreezeAll(v8::Local<v8::Object> object,
                            v8::Local<v8::Context> context,
                            std::vector<int> path) {
  // The hash stands for the object's identity along the current path. For an object `a` with
  // a.self = a, the nested call finds a's hash and returns true, which ends the recursion; the
  // outer call does the freezing.
  int hash = object->GetIdentityHash();
  for (int seen : path) {
    if (seen == hash)
      return true;  // Being frozen by an enclosing call.
  }
  // The hash must be added before the members are visited, or a cycle would recurse without end.
  // `path` is passed by value, so siblings do not see each other's hashes, and an object shared by
  // two members is simply walked twice.
  path.push_back(hash);
  v8::Local<v8::Array> names;
  // Only own, enumerable string keys and indices are followed. An object held under a symbol or a
  // non-enumerable key is not visited, though the property holding it is still frozen with its
  // owner.
  if (!object
           ->GetPropertyNames(context, v8::KeyCollectionMode::kOwnOnly,
                              static_cast<v8::PropertyFilter>(
                                  v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                              v8::IndexFilter::kIncludeIndices)
           .ToLocal(&names)) {
    return false;
  }
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> member;
    if (!names->Get(context, i).ToLocal(&name) ||
        !object->Get(context, name).ToLocal(&member)) {
      return false;
    }
    if (member->IsObject() && !member->IsTypedArray() &&
        !FreezeAll(member.As<v8::Object>(), context, path)) {
      return false;
    }
  }
  // Members come first: for {a: {b: 1}} the inner object is frozen before the outer one. A false
  // result does not undo what was already frozen.
  return object->SetIntegrityLevel(context, v8::IntegrityLevel::kFrozen)
      .FromMaybe(false);
}

// static
void WorldBridge::ReplaceMainWorldGlobal(
    v8::Isolate* isolate,
    const std::vector<std::string>& key_path,
    v8::Local<v8::Object> value,
    bool support_dynamic_properties) {
  if (key_path.empty())
    return;
  v8::Local<v8::Context> main_world;
  v8::Local<v8::Context> source;
  // The source is the context in which `value` was created, which need not be the one calling.
  if (!MainWorldOf(isolate, value, &main_world) ||
      !value->GetCreationContext().ToLocal(&source)) {
    return;
  }
  v8::Context::Scope main_scope(main_world);
  v8::Local<v8::Object> holder;
  // The holder is found before anything is copied, so a path that does not resolve changes
  // nothing. The empty-path check above is what makes key_path.back() valid below.
  if (!WalkKeyPath(main_world, main_world->Global(), key_path, &holder))
    return;
  v8::Local<v8::Value> carried;
  if (!CarryValue(source, main_world, value, source->Global(),
                  support_dynamic_properties, CarryErrorSide::kThrowInSource)
           .ToLocal(&carried)) {
    return;
  }
  holder->Set(main_world, Text(isolate, key_path.back()), carried)
      .FromMaybe(false);
}

// static
bool WorldBridge::RedefineMainWorldGlobal(
    v8::Isolate* isolate,
    const std::vector<std::string>& key_path,
    v8::Local<v8::Object> getter,
    v8::Local<v8::Value> setter,
    gin::Arguments* /*args*/) {
  if (key_path.empty())
    return false;
  v8::Local<v8::Context> main_world;
  v8::Local<v8::Context> source;
  if (!MainWorldOf(isolate, getter, &main_world) ||
      !getter->GetCreationContext().ToLocal(&source)) {
    return false;
  }
  v8::Context::Scope main_scope(main_world);
  v8::Local<v8::Object> holder;
  if (!WalkKeyPath(main_world, main_world->Global(), key_path, &holder))
    return false;
  v8::Local<v8::Value> carried_getter;
  if (!CarryValue(source, main_world, getter, source->Global(), false,
                  CarryErrorSide::kThrowInSource)
           .ToLocal(&carried_getter)) {
    return false;
  }
  // Undefined stands for an accessor without a setter. A setter argument that is not an object is
  // ignored, but one that fails to carry stops the call before the property is touched.
  v8::Local<v8::Value> carried_setter = v8::Undefined(isolate);
  if (setter->IsObject() &&
      !CarryValue(source, main_world, setter, source->Global(), false,
                  CarryErrorSide::kThrowInSource)
           .ToLocal(&carried_setter)) {
    return false;
  }
  // Neither enumerable nor configurable is set here, so a new property gets false for both, while
  // an existing one keeps its attributes. The definition is refused, for instance, when the
  // existing property is a non-configurable data property.
  v8::PropertyDescriptor descriptor(carried_getter, carried_setter);
  return holder
      ->DefineProperty(main_world, Text(isolate, key_path.back()), descriptor)
      .FromMaybe(false);
}

}  // namespace vireo
