/*
 * Runs bundled bootstrap scripts, creates Node environments and sends warnings to script, writing
 * to the log when one of these cannot be done. The bootstrap path looks up a bundle, compiles it
 * as a function, with the build's code cache where one applies, and calls it; failures are logged
 * and reach the caller as an empty handle. Both kinds of warning share one route through the
 * current environment's `process.emitWarning`, with the log as the fallback.
 */
#include "src/bridge/node_helpers.h"

#include <node_buffer.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-script.h>

#include <memory>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/values.h"
#include "src/bridge/bundle_code_cache.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_helpers_names.h"
#include "src/bridge/script_bundles.h"

namespace vireo {
namespace {

// UTF-8 of `value`'s string form; nullopt when it has none (its conversion
// threw, or execution is terminating).
std::optional<std::string> ToUtf8(v8::Isolate* isolate,
                                  v8::Local<v8::Context> context,
                                  v8::Local<v8::Value> value) {
  // Converting an object can run its script `toString`; an exception from that is caught and
  // dropped here, so it does not reach the caller's own `TryCatch`.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> text;
  if (value.IsEmpty() || !value->ToString(context).ToLocal(&text)) {
    return std::nullopt;
  }
  v8::String::Utf8Value utf8(isolate, text);
  if (!*utf8) {
    return std::nullopt;
  }
  // The length is passed along so that text with embedded NUL characters is not cut short.
  return std::string(*utf8, utf8.length());
}

std::string DescribeException(v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              const v8::TryCatch& try_catch) {
  // Tested first, because a terminated run leaves no script exception whose text could be shown.
  if (try_catch.HasTerminated()) {
    return std::string(kBundleTerminatedText);
  }
  if (try_catch.HasCaught()) {
    if (auto text = ToUtf8(isolate, context, try_catch.Exception())) {
      return *std::move(text);
    }
  }
  // Reached when nothing was caught, and also when the exception itself could not be turned into
  // text.
  return std::string(kBundleUnknownErrorText);
}

// The length is given explicitly, so `text` need not end in NUL. A text that V8 cannot make a
// string of stops the process, so this is for short texts of the program's own.
v8::Local<v8::String> NewString(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

base::Value::List ToList(const std::vector<std::string>& items) {
  base::Value::List list;
  for (const std::string& item : items) {
    list.Append(item);
  }
  return list;
}

// The report of the script error that stopped an environment's creation.
base::Value::Dict MakeEnvironmentReport(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    const v8::TryCatch& try_catch,
    const std::vector<std::string>& args,
    const std::vector<std::string>& exec_args,
    std::string_view process_type) {
  base::Value::Dict report;
  v8::Local<v8::Message> message = try_catch.Message();
  // Without a script error there is no message, and the report then holds just the process type
  // and the arguments.
  if (!message.IsEmpty()) {
    if (auto text = ToUtf8(isolate, context, message->Get())) {
      report.Set(kReportMessageKey, *std::move(text));
    }
    auto resource = ToUtf8(isolate, context, message->GetScriptResourceName());
    // An undefined resource name converts to the word "undefined" without failing, so it needs its
    // own test to keep that word out of the location.
    if (resource && !message->GetScriptResourceName()->IsUndefined()) {
      std::string location(kReportLocationPrefix);
      location += *resource;
      location += kReportLocationSeparator;
      location += std::to_string(message->GetLineNumber(context).FromMaybe(0));
      report.Set(kReportLocationKey, std::move(location));
    }
    v8::Local<v8::String> source_line;
    if (message->GetSourceLine(context).ToLocal(&source_line)) {
      if (auto text = ToUtf8(isolate, context, source_line)) {
        report.Set(kReportSourceLineKey, *std::move(text));
      }
    }
  }
  if (!process_type.empty()) {
    report.Set(kReportProcessTypeKey, process_type);
  }
  if (!args.empty()) {
    report.Set(kReportArgsKey, ToList(args));
  }
  if (!exec_args.empty()) {
    report.Set(kReportExecArgsKey, ToList(exec_args));
  }
  return report;
}

// Calls `process.emitWarning(warning, type[, code])` of the isolate's
// current Node environment. False when there is none to call.
bool CallEmitWarning(v8::Isolate* isolate,
                     std::string_view warning,
                     std::string_view type,
                     std::string_view code) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty() || !node::GetCurrentEnvironment(context)) {
    return false;
  }
  // Also covers the lookups below: if a getter throws, its exception is dropped and the caller
  // falls back to the log.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> process;
  v8::Local<v8::Value> emit_warning;
  if (!GetProcessObject(context).ToLocal(&process) ||
      !process->Get(context, NewString(isolate, "emitWarning"))
           .ToLocal(&emit_warning) ||
      !emit_warning->IsFunction()) {
    return false;
  }
  std::vector<v8::Local<v8::Value>> argv = {NewString(isolate, warning),
                                            NewString(isolate, type)};
  // An absent code is left out of the call, so the emitter sees two arguments and not an empty
  // third.
  if (!code.empty()) {
    argv.push_back(NewString(isolate, code));
  }
  if (emit_warning.As<v8::Function>()
          ->Call(context, process, static_cast<int>(argv.size()), argv.data())
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    // The emitter itself threw (warnings made to throw): as with Node's
    // own warnings, the exception goes on to the calling script.
    try_catch.ReThrow();
  }
  // True even when the emitter threw: the warning has reached script, and the caller must not log
  // it a second time.
  return true;
}

// The build's code cache of `bundle` compiled with `parameter_names`; null
// for a bundle a test put in place of the runtime's (its text is not the
// one the cache was made of).
std::unique_ptr<v8::ScriptCompiler::CachedData> BuiltCacheOf(
    v8::Isolate* isolate,
    const ScriptBundle* bundle,
    const std::vector<v8::Local<v8::String>>& parameter_names) {
  const ScriptBundleMap& bundles = GetScriptBundleMap();
  auto it = bundles.find(bundle->id());
  if (it == bundles.end() || it->second != bundle) {
    return nullptr;
  }
  // The parameter names are part of the cache lookup, because the same text compiled with other
  // parameters is another function. Names `a` and `b` give "a,b", without a space; no names give
  // an empty text.
  std::string parameters;
  for (v8::Local<v8::String> name : parameter_names) {
    if (!parameters.empty()) {
      parameters += ',';
    }
    v8::String::Utf8Value utf8(isolate, name);
    parameters.append(*utf8, utf8.length());
  }
  return NewBundleCachedData(bundle->id(), parameters);
}

}  // namespace

v8::MaybeLocal<v8::Object> GetProcessObject(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> process;
  // The private slot is read first because script cannot see or replace it, unlike the global
  // `process` property. A missing slot reads as undefined, which fails the object test and leads
  // on to the property.
  if (global
          ->GetPrivate(context,
                       v8::Private::ForApi(
                           isolate, NewString(isolate, kHiddenProcessKey)))
          .ToLocal(&process) &&
      process->IsObject()) {
    return process.As<v8::Object>();
  }
  if (!global->Get(context, NewString(isolate, "process")).ToLocal(&process) ||
      !process->IsObject()) {
    return {};
  }
  return process.As<v8::Object>();
}

v8::MaybeLocal<v8::Value> RunBootstrapFunction(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    std::string_view bundle_id,
    const std::vector<v8::Local<v8::String>>& parameter_names,
    const std::vector<v8::Local<v8::Value>>& arguments) {
  // Handles made here are released on return; just the script's result is escaped to the caller's
  // scope, which must therefore be open.
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Exceptions of the bundle end here: they are logged, and the caller sees an empty result with
  // no exception pending.
  v8::TryCatch try_catch(isolate);

  const ScriptBundle* bundle = FindScriptBundle(bundle_id);
  if (!bundle) {
    LOG(ERROR) << kBundleUnknownText << bundle_id << kBundleCompileFailedEnd;
    return {};
  }
  // The resource is static and V8 only reads it (and caches its data
  // pointer), so the text is never copied.
  v8::Local<v8::String> text;
  v8::Local<v8::Function> function;
  v8::ScriptOrigin origin(isolate, NewString(isolate, bundle_id));
  if (v8::String::NewExternalOneByte(isolate, const_cast<ScriptBundle*>(bundle))
          .ToLocal(&text)) {
    std::unique_ptr<v8::ScriptCompiler::CachedData> cached =
        BuiltCacheOf(isolate, bundle, parameter_names);
    // Noted before `release` below empties the pointer; `source` owns the cached data from then
    // on.
    const bool with_cache = cached != nullptr;
    v8::ScriptCompiler::Source source(text, origin, cached.release());
    std::vector<v8::Local<v8::String>> names = parameter_names;
    // A rejected cache is not a failure: V8 then compiles from the text, and the rejection shows
    // only in the cached data's flag.
    if (!v8::ScriptCompiler::CompileFunction(
             context, &source, names.size(), names.data(), 0, nullptr,
             with_cache ? v8::ScriptCompiler::kConsumeCodeCache
                        : v8::ScriptCompiler::kNoCompileOptions)
             .ToLocal(&function)) {
      function.Clear();
    }
    // Without a cache `GetCachedData` gives null, so `with_cache` must be tested before the flag
    // is read. The kind is recorded even when the compilation failed.
    SetLastBundleCompileKind(!with_cache ? BundleCompileKind::kFromSource
                             : source.GetCachedData()->rejected
                                 ? BundleCompileKind::kCacheRejected
                                 : BundleCompileKind::kFromCache);
  }
  // Also reached when the external string could not be made, as `function` is then never set.
  if (function.IsEmpty()) {
    LOG(ERROR) << kBundleCompileFailedText << bundle_id
               << kBundleCompileFailedEnd;
    return {};
  }

  std::vector<v8::Local<v8::Value>> argv = arguments;
  v8::MaybeLocal<v8::Value> result = function->Call(
      context, v8::Null(isolate), static_cast<int>(argv.size()), argv.data());
  if (result.IsEmpty()) {
    LOG(ERROR) << kBundleThrewText << bundle_id << kBundleThrewSeparator
               << DescribeException(isolate, context, try_catch);
    return {};
  }
  return handle_scope.EscapeMaybe(result);
}

// Creates the environment and logs a report if that gave none or if a script error was caught on
// the way. In the second case the environment is still returned, so a non-null result does not
// prove that its start-up script ran without error; the caught exception is not passed on.
node::Environment* CreateNodeEnvironmentChecked(
    v8::Isolate* isolate,
    node::IsolateData* isolate_data,
    v8::Local<v8::Context> context,
    const std::vector<std::string>& args,
    const std::vector<std::string>& exec_args,
    node::EnvironmentFlags::Flags flags,
    std::string_view process_type) {
  v8::HandleScope handle_scope(isolate);
  v8::TryCatch try_catch(isolate);
  // A default thread id lets Node assign one.
  node::Environment* env = node::CreateEnvironment(
      isolate_data, context, args, exec_args, flags, node::ThreadId{});
  if (env && !try_catch.HasCaught()) {
    return env;
  }
  base::Value::Dict report = MakeEnvironmentReport(
      isolate, context, try_catch, args, exec_args, process_type);
  std::string json;
  if (base::JSONWriter::WriteWithOptions(base::Value(std::move(report)),
                                         base::JSONWriter::OPTIONS_PRETTY_PRINT,
                                         &json)) {
    // If the report cannot be written as JSON, the failure is still logged, without its details.
    LOG(ERROR) << kEnvironmentNotCreatedText << ' ' << json;
  } else {
    LOG(ERROR) << kEnvironmentNotCreatedText;
  }
  return env;
}

// While this scope lives, microtasks run only at explicit checkpoints. The old policy is read in
// the initialiser list, before the body changes it. Scopes may nest if they end in reverse order:
// an inner one saves and restores the explicit policy, and the outermost brings back the first.
ExplicitMicrotasksPolicyScope::ExplicitMicrotasksPolicyScope(
    v8::Isolate* isolate)
    : isolate_(isolate), saved_policy_(isolate->GetMicrotasksPolicy()) {
  isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
}

ExplicitMicrotasksPolicyScope::~ExplicitMicrotasksPolicyScope() {
  isolate_->SetMicrotasksPolicy(saved_policy_);
  isolate_ = nullptr;
}

// Must run on the isolate's thread. The exception of a throwing emitter stays pending for the
// calling script, so native callers should return to script soon after.
void EmitProcessWarning(v8::Isolate* isolate,
                        std::string_view warning,
                        std::string_view type) {
  if (CallEmitWarning(isolate, warning, type, {})) {
    return;
  }
  LOG(WARNING) << kWarningTypeOpen << type << kWarningTypeClose << warning;
}

void EmitProcessWarningInBrowser(std::string_view warning,
                                 std::string_view type) {
  EmitProcessWarning(GetMainIsolate(), warning, type);
}

void EmitDeprecationNotice(v8::Isolate* isolate,
                           std::string_view warning,
                           std::string_view code) {
  // The type is fixed here, so callers choose only the text and the code that identifies the
  // deprecation.
  if (CallEmitWarning(isolate, warning, kDeprecationWarningType, code)) {
    return;
  }
  LOG(WARNING) << kDeprecationLogText << warning << kDeprecationLogCode << code
               << kDeprecationLogEnd;
}

void EmitDeprecationNoticeInMain(std::string_view warning,
                                 std::string_view code) {
  EmitDeprecationNotice(GetMainIsolate(), warning, code);
}

// The span points into the buffer's own memory: writes through it are seen by script, and it must
// not be used after the buffer is gone. Unlike this view, `CopyToNodeBuffer` leaves the caller's
// bytes independent of the new buffer.
std::span<uint8_t> GetNodeBufferBytes(v8::Local<v8::Value> buffer) {
  return {reinterpret_cast<uint8_t*>(node::Buffer::Data(buffer)),
          node::Buffer::Length(buffer)};
}

v8::MaybeLocal<v8::Object> CopyToNodeBuffer(v8::Isolate* isolate,
                                            std::span<const uint8_t> bytes) {
  return node::Buffer::Copy(
      isolate, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace vireo
