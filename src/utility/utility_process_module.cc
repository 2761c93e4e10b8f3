// The main script's module of utility children: its start function reads
// the options and makes the utility process object.

#include <node.h>
#include <v8-context.h>
#include <v8-object.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/utility/utility_child_wrapper.h"
#include "src/utility/utility_names.h"

namespace vireo {
namespace {

namespace names = utility_names;

using StringMap = std::map<std::string, std::string>;

// Every own property of the object `value`, in the engine's order, whose
// name and value convert to strings. False at the first one that does not
// (keeping the pairs read before it) and for a value that is no object.
bool ConvertToStringMap(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        StringMap* out) {
  if (!value->IsObject()) {
    return false;
  }
  // Cleared only after the object check, so a value that is no object leaves the caller's map
  // untouched.
  out->clear();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // Index keys arrive as strings, so an object like {1: "a"} yields the name "1". The call itself
  // can fail, for example when a proxy's trap throws.
  if (!object
           ->GetOwnPropertyNames(context, v8::ONLY_ENUMERABLE,
                                 v8::KeyConversionMode::kConvertToString)
           .ToLocal(&keys)) {
    return false;
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> item;
    std::string name;
    std::string text;
    // The order matters: each handle is filled before the next test uses it. Reading a property
    // can run a script getter, and one that throws ends the conversion here. With A, B and C where
    // B does not convert, the result is false and the map holds A alone.
    if (!keys->Get(context, i).ToLocal(&key) ||
        !object->Get(context, key).ToLocal(&item) ||
        !gin::ConvertFromV8(isolate, key, &name) ||
        !gin::ConvertFromV8(isolate, item, &text)) {
      return false;
    }
    (*out)[name] = text;
  }
  return true;
}

// The comparison is exact and case-sensitive, so "Pipe" gives kInherit and raises no error.
StdioMode ModeFromText(const std::string& text) {
  if (text == names::kStdioPipe) {
    return StdioMode::kPipe;
  }
  if (text == names::kStdioIgnore) {
    return StdioMode::kIgnore;
  }
  // "inherit", and any text that names no mode.
  return StdioMode::kInherit;
}

// What the options give the object beyond the start parameters.
struct ChildOptions {
  std::u16string display_name;
  // Keyed by file descriptor: 0 is standard input, 1 output, 2 error. ReadNestedOptions fills all
  // three keys; the map stays empty when the script passes no nested options object.
  std::map<int, StdioMode> stdio;
  StringMap environment;
  base::FilePath current_directory;
  bool answer_authentication_in_main = false;
};

// The keys of the nested options; false after raising an error.
bool ReadNestedOptions(gin::Arguments* args,
                       const ScriptDictionary& options,
                       mojom::UtilityStartParams* params,
                       ChildOptions* out) {
  v8::Isolate* isolate = args->isolate();
  if (options.Has(names::kEnvKey)) {
    v8::Local<v8::Value> value;
    if (!options.GetValue(names::kEnvKey, &value) ||
        !ConvertToStringMap(isolate, value, &out->environment)) {
      args->ThrowTypeError(std::string(names::kEnvErrorLead) +
                           std::string(names::kEnvErrorTail));
      return false;
    }
  }
  // `Has` separates an absent key, which is fine, from one that is present but does not convert,
  // which raises an error.
  if (options.Has(names::kExecArgvKey) &&
      !options.Get(names::kExecArgvKey, &params->runtime_options)) {
    args->ThrowTypeError(names::kExecArgvError);
    return false;
  }
  // The results are ignored on purpose of leniency: a name or directory that is absent or does not
  // convert raises no error, unlike `env` and `execArgv`.
  options.Get(names::kServiceNameKey, &out->display_name);
  options.Get(names::kCwdKey, &out->current_directory);
  v8::Local<v8::Value> answer;
  if (options.Has(names::kAnswerAuthKey) &&
      options.GetValue(names::kAnswerAuthKey, &answer)) {
    // Script truthiness decides, not the type: 1 and even the text "false" turn this on, while 0
    // and null leave it off.
    out->answer_authentication_in_main = answer->BooleanValue(isolate);
  }
  // The defaults by descriptor: input ignored, output and error inherited. A given list overrides
  // them from the front, so ["ignore", "pipe"] ends as ignore, pipe, inherit, and a fourth entry
  // is dropped. A list that does not convert leaves all three defaults.
  std::vector<std::string> stdio = {std::string(names::kStdioIgnore),
                                    std::string(names::kStdioInherit),
                                    std::string(names::kStdioInherit)};
  std::vector<std::string> given;
  if (options.Get(names::kStdioKey, &given)) {
    // Entries the list lacks keep their defaults.
    for (size_t i = 0; i < given.size() && i < stdio.size(); ++i) {
      stdio[i] = given[i];
    }
  }
  for (int i = 0; i < 3; ++i) {
    out->stdio[i] = ModeFromText(stdio[i]);
  }
  return true;
}

v8::Local<v8::Value> CreateUtilityProcess(gin::Arguments* args) {
  return UtilityChildWrapper::CreateFromOptions(args);
}

void FillUtilityProcessExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kStartFunction,
                  &CreateUtilityProcess);
}

// Handed over by address in RegisterUtilityProcessModule, so it needs static storage duration.
node::node_module g_utility_process_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillUtilityProcessExports>);

}  // namespace

// static
v8::Local<v8::Value> UtilityChildWrapper::CreateFromOptions(
    gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // A lifecycle object that does not exist yet counts as not ready.
  if (!lifecycle || !lifecycle->IsReady()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kNotReadyError);
    return {};
  }
  v8::Local<v8::Value> first = args->PeekNext();
  // The handle is empty when the script passes no argument, and must be tested before `IsObject`
  // is called through it. Arrays and functions are objects too and pass this check.
  if (first.IsEmpty() || !first->IsObject()) {
    args->ThrowTypeError(names::kOptionsNotObjectError);
    return {};
  }
  ScriptDictionary dict(isolate, first.As<v8::Object>());
  auto params = std::make_unique<mojom::UtilityStartParams>();
  // The result is not checked, so a missing script path raises no error here.
  dict.Get(names::kScriptPathKey, &params->script_path);
  if (dict.Has(names::kArgsKey) &&
      !dict.Get(names::kArgsKey, &params->script_arguments)) {
    args->ThrowTypeError(std::string(names::kArgsErrorLead) +
                         std::string(names::kArgsErrorTail));
    return {};
  }
  ChildOptions child;
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> nested;
  // A nested value that is no object is skipped without an error, and `child` then keeps its
  // initial values.
  if (dict.Has(names::kOptionsKey) &&
      dict.GetValue(names::kOptionsKey, &nested) && nested->IsObject()) {
    options = ScriptDictionary(isolate, nested.As<v8::Object>());
    if (!ReadNestedOptions(args, options, params.get(), &child)) {
      return {};
    }
  }
  // The constructor launches the child, so every option has to be read and checked before this
  // point; the error returns above leave no process behind.
  auto* object = new UtilityChildWrapper(
      std::move(params), std::move(child.display_name), child.stdio,
      std::move(child.environment), std::move(child.current_directory),
      child.answer_authentication_in_main);
  // Nothing was launched and no wrapper exists yet, so this function still owns the object and
  // deletes it by hand. The error text belongs to the object and has to be used before the delete.
  if (!object->launch_error().empty()) {
    JsErrorRaiser(isolate).RaiseError(object->launch_error());
    delete object;
    return {};
  }
  v8::Local<v8::Object> wrapper = object->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  // Needs the wrapper made just above. From here the script may drop the returned object and still
  // get its events while the child runs.
  object->Pin(isolate, wrapper);
  return wrapper;
}

void RegisterUtilityProcessModule() {
  RegisterModuleBinding(&g_utility_process_module);
}

}  // namespace vireo
