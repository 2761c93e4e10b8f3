/*
 * Gives a script context an API root and carries its calls to the browser and the answers back.
 * `InstallExtensionBindings` records a `Binding` and puts a lazy property on the global; the first
 * read calls `BuildRoot`, which runs the bootstrap script with the functions the extension may
 * use. A call goes through `Send`, which checks it and sends it over the frame's remote. The
 * answer comes to `Deliver`, which hands it to the script's function that settles the callback or
 * promise. V8 and the reply hold a binding's number, not a pointer, so it is looked up in
 * `Bindings()` first.
 */
#include "src/extensions/extension_bindings.h"

#include <v8.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/no_destructor.h"
#include "platform/base/values.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/features/feature_provider.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/extension_ipc.h"
#include "src/extensions/api/extension_call_checker.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/content_script_injector.h"

namespace vireo {

namespace {

// Builds the API root. `send(name, argumentsJson, trailingFunction)`
// checks and sends a call and answers its request id; it returns the root
// and the function that delivers an answer.
constexpr char kBootstrap[] = R"js(
'use strict';
const pending = new Map();
let lastError;
const root = {};
const core = {};
Object.defineProperties(core, {
  id: { value: info.id, enumerable: true },
  lastError: { get() { return lastError; }, enumerable: true },
  getURL: {
    enumerable: true,
    value: function getURL(path) {
      if (typeof path !== 'string') {
        throw new TypeError('The "path" argument must be a string.');
      }
      return info.baseUrl + (path.startsWith('/') ? path.slice(1) : path);
    },
  },
});
root.extension = core;
for (const name of info.functions) {
  const dot = name.indexOf('.');
  const space = name.slice(0, dot);
  const member = name.slice(dot + 1);
  const target = root[space] || (root[space] = {});
  if (space === 'extension') {
    continue;
  }
  target[member] = { [member](...args) {
    while (args.length > 0 && args[args.length - 1] === undefined) {
      args.pop();
    }
    const callback = args.length > 0 &&
        typeof args[args.length - 1] === 'function' ? args.pop() : undefined;
    // A function to run travels as its source text.
    if (name === 'scripting.executeScript' && args[0] !== null &&
        typeof args[0] === 'object' && typeof args[0].func === 'function') {
      args[0] = { ...args[0], func: String(args[0].func) };
    }
    // The callback's place stays in the list; the checker takes it off.
    const json = JSON.stringify(callback ? [...args, null] : args);
    const id = send(name, json, callback !== undefined);
    if (callback) {
      pending.set(id, { callback });
      return undefined;
    }
    if (info.manifestVersion >= 3) {
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
      });
    }
    return undefined;
  } }[member];
}
return [root, function deliver(id, success, results, error) {
  const entry = pending.get(id);
  if (!entry) {
    return;
  }
  pending.delete(id);
  const values = JSON.parse(results);
  if (entry.callback) {
    lastError = success ? undefined : { message: error };
    try {
      entry.callback(...values);
    } catch (thrown) {
      console.error(thrown);
    } finally {
      lastError = undefined;
    }
  } else if (success) {
    entry.resolve(values[0]);
  } else {
    entry.reject(new Error(error));
  }
}];
)js";

// One context's API root.
struct Binding {
  // Together with `world_id` this names the slot a binding fills; a new document's binding for the
  // same slot removes the one that was there.
  int routing_id = 0;
  int world_id = 0;
  std::string extension_id;
  extensions::ContextType type = extensions::ContextType::kUnspecified;
  int manifest_version = 2;
  // What the root is built from when a script first reads it (the
  // extension as it was then, without its content scripts).
  RendererExtension extension;
  // A strong handle: the context stays alive until the binding is erased.
  v8::Global<v8::Context> context;
  // Empty until `BuildRoot` has succeeded; `Deliver` gives up while it is.
  v8::Global<v8::Function> deliver;
  // Raised before use, so a binding's first request is 1. Numbers are counted per binding, so two
  // bindings can have the same one out.
  uint32_t next_request = 0;
};

// Bindings by id; a script holding a function of a context that went
// finds none.
std::map<int, std::unique_ptr<Binding>>& Bindings() {
  // Never destroyed, so the V8 handles inside are not reset while the process exits, when the
  // isolate may already be gone.
  static base::NoDestructor<std::map<int, std::unique_ptr<Binding>>> bindings;
  return *bindings;
}

// Each frame's end of its extension interface, by routing id.
std::map<int, mojo::AssociatedRemote<mojom::ExtensionFrameHostIpc>>& Remotes() {
  static base::NoDestructor<
      std::map<int, mojo::AssociatedRemote<mojom::ExtensionFrameHostIpc>>>
      remotes;
  return *remotes;
}

// The length is passed on, so the text needs no terminating zero. `ToLocalChecked` ends the
// process if V8 cannot make the string, as when it is too long.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string ToText(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

void Deliver(int binding_id,
             uint32_t request_id,
             bool success,
             const std::string& results,
             const std::string& error) {
  auto found = Bindings().find(binding_id);
  if (found == Bindings().end() || found->second->deliver.IsEmpty()) {
    return;
  }
  Binding& binding = *found->second;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = binding.context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argv[] = {
      v8::Integer::NewFromUnsigned(isolate, request_id),
      v8::Boolean::New(isolate, success), Text(isolate, results),
      Text(isolate, error)};
  // The script logs what a callback throws; this catches what else may escape, such as a failing
  // JSON.parse of `results`, and drops it.
  v8::TryCatch try_catch(isolate);
  (void)binding.deliver.Get(isolate)
      ->Call(context, v8::Undefined(isolate), 4, argv)
      .IsEmpty();
}

void Send(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const int binding_id = info.Data().As<v8::Int32>()->Value();
  auto found = Bindings().find(binding_id);
  content::RenderFrame* frame =
      found == Bindings().end()
          ? nullptr
          : content::RenderFrame::FromRoutingID(found->second->routing_id);
  if (!frame || info.Length() != 3) {
    isolate->ThrowException(
        v8::Exception::Error(Text(isolate, "The extension context is gone.")));
    return;
  }
  Binding& binding = *found->second;
  const std::string name = ToText(isolate, info[0]);
  std::optional<base::Value> arguments =
      base::JSONReader::Read(ToText(isolate, info[1]));
  std::string type_error;
  // The third argument says a callback was given, in which case the list still ends in the null
  // that holds its place: tabs.get(5, f) arrives as [5,null].
  std::optional<PreparedExtensionCall> call =
      arguments && arguments->is_list()
          ? PrepareExtensionCall(name, std::move(arguments->GetList()),
                                 info[2]->IsTrue(), binding.manifest_version,
                                 &type_error)
          : std::nullopt;
  // When the JSON is no list the checker does not run and `type_error` stays empty, so a general
  // message is built from the name, as in "tabs.get: arguments are not values".
  if (!call) {
    isolate->ThrowException(v8::Exception::TypeError(
        Text(isolate, type_error.empty() ? name + ": arguments are not values"
                                         : type_error)));
    return;
  }
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(call->arguments)), &json);
  const uint32_t request_id = ++binding.next_request;
  // Bound at the first request from this frame; later calls, from whichever of its worlds, reuse
  // it.
  auto& remote = Remotes()[binding.routing_id];
  if (!remote.is_bound()) {
    frame->GetRemoteAssociatedInterfaces()->GetFrameAssociatedInterface(
        binding.routing_id, &remote);
  }
  remote->Request(name, json, request_id, static_cast<uint32_t>(binding.type),
                  binding.extension_id,
                  frame->GetWebFrame() &&
                      frame->GetWebFrame()->HasTransientUserActivation(),
                  base::BindOnce(&Deliver, binding_id, request_id));
  // The script files its pending entry under this number after `Send` returns. That works because
  // the reply arrives as a later task and not from inside `Request`.
  info.GetReturnValue().Set(v8::Integer::NewFromUnsigned(isolate, request_id));
}

// Test builds can make a renderer offer content scripts every function,
// as a compromised renderer would, to show the browser refuses it.
bool ForgesCalls() {
#if defined(VIREO_TESTING)
  static const bool forges =
      std::getenv(kForgeExtensionCallsVariable) != nullptr;
  return forges;
#else
  return false;
#endif
}

// Builds the root of the binding the data names, in its context.
void BuildRoot(v8::Local<v8::Name> /*name*/,
               const v8::PropertyCallbackInfo<v8::Value>& property) {
  // V8 calls this at the first read and keeps the value as a plain property. The early returns
  // leave the return value unset, so the script reads undefined.
  v8::Isolate* isolate = property.GetIsolate();
  const int binding_id = property.Data().As<v8::Int32>()->Value();
  auto found = Bindings().find(binding_id);
  if (found == Bindings().end()) {
    return;
  }
  Binding& binding = *found->second;
  v8::Local<v8::Context> context = binding.context.Get(isolate);
  base::Value::Dict fields;
  fields.Set("id", binding.extension.id);
  // `getURL` joins a path to this after cutting one leading slash, so "/a.png" and "a.png" give
  // the same URL; it relies on the base ending in a slash.
  fields.Set("baseUrl", extensions::Extension::GetBaseURLFromExtensionId(
                            binding.extension.id)
                            .spec());
  fields.Set("manifestVersion", binding.extension.manifest_version);
  // The script splits a name at its first dot: "tabs.query" becomes `query` on `root.tabs`. Names
  // in the `extension` space are skipped there, as that object is `core`, with members of its own.
  base::Value::List functions;
  for (const std::string& name :
       OpenExtensionFunctions(binding.extension, binding.type)) {
    functions.Append(name);
  }
  fields.Set("functions", std::move(functions));
  std::string info_json;
  base::JSONWriter::Write(base::Value(std::move(fields)), &info_json);
  v8::Local<v8::Function> send;
  v8::Local<v8::Value> info;
  if (!v8::Function::New(context, &Send, v8::Int32::New(isolate, binding_id))
           .ToLocal(&send) ||
      !v8::JSON::Parse(context, Text(isolate, info_json)).ToLocal(&info)) {
    return;
  }
  // Compiled as a function body with `send` and `info` as parameters, which is why the text may
  // end in `return` and why neither name shows up as a global.
  v8::ScriptCompiler::Source source(Text(isolate, kBootstrap));
  v8::Local<v8::String> parameters[] = {Text(isolate, "send"),
                                        Text(isolate, "info")};
  v8::Local<v8::Function> bootstrap;
  v8::Local<v8::Value> built;
  v8::Local<v8::Value> argv[] = {send, info};
  if (!v8::ScriptCompiler::CompileFunction(context, &source, 2, parameters)
           .ToLocal(&bootstrap) ||
      !bootstrap->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&built) ||
      !built->IsArray()) {
    return;
  }
  v8::Local<v8::Array> pair = built.As<v8::Array>();
  v8::Local<v8::Value> root;
  v8::Local<v8::Value> deliver;
  if (!pair->Get(context, 0).ToLocal(&root) ||
      !pair->Get(context, 1).ToLocal(&deliver) || !deliver->IsFunction()) {
    return;
  }
  // Stored before the root is handed over, so the first call's answer already finds it.
  binding.deliver.Reset(isolate, deliver.As<v8::Function>());
  property.GetReturnValue().Set(root);
}

}  // namespace

std::vector<std::string> OpenExtensionFunctions(
    const RendererExtension& extension,
    extensions::ContextType type) {
  extensions::PermissionsData permissions(extension.api_permissions,
                                          extension.host_permissions,
                                          extension.allow_file_access);
  extensions::FeatureSubject subject{extension.id, extension.manifest_version,
                                     extension.is_component, &permissions};
  std::vector<std::string> names;
  for (const extension_api::FunctionSchema& schema :
       extension_api::FunctionSchemas()) {
    // A forging test build skips the feature check for content scripts; other context types are
    // still checked in that build.
    if ((ForgesCalls() && type == extensions::ContextType::kContentScript) ||
        extensions::FeatureProvider::GetAPIFeatures().IsAvailable(
            schema.name, subject, type)) {
      names.emplace_back(schema.name);
    }
  }
  return names;
}

void InstallExtensionBindings(content::RenderFrame* frame,
                              int world_id,
                              v8::Local<v8::Context> context,
                              const RendererExtension& extension,
                              extensions::ContextType type) {
  v8::Isolate* isolate = context->GetIsolate();
  // `Run` can call this at several stages of one document, and replacing the binding would lose
  // answers still on their way. Handles are made here before the scope below opens, so the caller
  // must have one open.
  for (const auto& [id, binding] : Bindings()) {
    if (binding->context.Get(isolate) == context) {
      return;
    }
  }
  // The root of the world's previous document goes with it.
  std::erase_if(Bindings(), [frame, world_id](const auto& item) {
    // Both must match: the same world in another frame, and other worlds of this frame, keep their
    // bindings.
    return item.second->routing_id == frame->GetRoutingID() &&
           item.second->world_id == world_id;
  });
  // Counts up and is not set back, so a late answer or an old function does not reach the binding
  // of a newer document.
  static int last_binding_id = 0;
  const int binding_id = ++last_binding_id;
  auto binding = std::make_unique<Binding>();
  binding->routing_id = frame->GetRoutingID();
  binding->world_id = world_id;
  binding->extension_id = extension.id;
  binding->type = type;
  binding->manifest_version = extension.manifest_version;

  // Copied field by field to leave the script texts behind. A field that `OpenExtensionFunctions`
  // or `BuildRoot` comes to need has to be added here, or it stays at its default.
  binding->extension.id = extension.id;
  binding->extension.manifest_version = extension.manifest_version;
  binding->extension.is_component = extension.is_component;
  binding->extension.allow_file_access = extension.allow_file_access;
  binding->extension.api_permissions = extension.api_permissions;
  binding->extension.host_permissions = extension.host_permissions;

  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  binding->context.Reset(isolate, context);
  // Built on first read: most content scripts never use it.
  if (!context->Global()
           ->SetLazyDataProperty(
               context, Text(isolate, kExtensionApiGlobal), &BuildRoot,
               v8::Int32::New(isolate, binding_id),
               static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum |
                                                  v8::DontDelete))
           .FromMaybe(false)) {
    return;
  }
  // Filed last, so a failure above leaves no entry behind. No script runs between the property's
  // creation and this line, so `BuildRoot` will find the binding.
  Bindings()[binding_id] = std::move(binding);
}

}  // namespace vireo
