/*
 * Lets script start and stop a network log. A start checks its arguments, takes an exporter from
 * the default partition, then opens the file and starts the exporter on a file sequence;
 * OnExporterStarted() gets the answer and settles the promise. exporter_ is set before that work
 * is posted and marks the object as logging, while pending_start_ holds the unsettled promise. A
 * stop clears exporter_ at once, which tells a start still under way that it was stopped. At quit
 * the file sequence is waited for and the same settling code runs early.
 */
#include "src/session/net_log_wrapper.h"

#include <v8.h>

#include <limits>
#include <string>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/session/session_names.h"

namespace vireo {

namespace names = session_names;
using CaptureMode = network::NetLogExporter::CaptureMode;

namespace {

// Writes *mode on a match only, so a failed parse leaves the caller's default in place.
bool ParseCaptureMode(v8::Local<v8::Value> value, CaptureMode* mode) {
  if (value.IsEmpty() || !value->IsString()) {
    return false;
  }
  v8::String::Utf8Value text(v8::Isolate::GetCurrent(), value);
  const std::string_view name(*text, text.length());
  if (name == names::kCaptureDefault) {
    *mode = CaptureMode::kDefault;
  } else if (name == names::kCaptureIncludeSensitive) {
    *mode = CaptureMode::kIncludeSensitive;
  } else if (name == names::kCaptureEverything) {
    *mode = CaptureMode::kEverything;
  } else {
    return false;
  }
  return true;
}

// The constants this runtime adds to every log: who wrote it and how it
// was started.
base::Value::Dict BuildNetLogClientConstants() {
  base::Value::Dict client;
  client.Set("name", names::kNetLogClientName);
  // ForCurrentProcess() needs an initialised command line, so that is tested first; without one
  // the entry is an empty string.
  client.Set(
      "command_line",
      base::CommandLine::InitializedForCurrentProcess()
          ? base::CommandLine::ForCurrentProcess()->GetCommandLineString()
          : std::string());
  base::Value::Dict constants;
  constants.Set("clientInfo", std::move(client));
  return constants;
}

// Resolves for net::OK alone; any other code rejects with its name as text, for example
// net::ERR_ABORTED for a start that was stopped first.
void SettlePromiseWithNetError(PendingPromise promise, int net_error) {
  if (net_error == net::OK) {
    promise.Resolve();
  } else {
    std::ignore = promise.RejectWithErrorText(net::ErrorToString(net_error));
  }
}

}  // namespace

gin::WrapperInfo NetLogWrapper::kWrapperInfo = {};

// static
v8::Local<v8::Object> NetLogWrapper::Create(
    v8::Isolate* isolate,
    AppBrowserContext* browser_context) {
  auto* log = new NetLogWrapper(browser_context);
  return log->EnsureWrapper(isolate, &kWrapperInfo);
}

NetLogWrapper::NetLogWrapper(AppBrowserContext* browser_context)
    : browser_context_(browser_context),
      file_task_runner_(
          base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})) {
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->AddObserver(this);
  }
}

NetLogWrapper::~NetLogWrapper() {
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->RemoveObserver(this);
  }
  // A reply still on its way must not reach a half-destroyed object. The file task itself runs on,
  // as it holds its own references.
  weak_factory_.InvalidateWeakPtrs();
  if (exporter_) {
    exporter_->Stop(base::Value::Dict());
  }
}

gin::ObjectTemplateBuilder NetLogWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options{true, names::kNetLogClassName};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kNetLogClassName)
      .SetProperty(
          names::kCurrentlyLogging,
          CreateMethodTemplate(isolate, &NetLogWrapper::IsLogging, options))
      .SetValue(
          names::kStartLogging,
          CreateMethodTemplate(isolate, &NetLogWrapper::StartLogging, options))
      .SetValue(
          names::kStopLogging,
          CreateMethodTemplate(isolate, &NetLogWrapper::StopLogging, options));
}

const char* NetLogWrapper::GetTypeName() {
  return names::kNetLogClassName;
}

bool NetLogWrapper::IsLogging() {
  return exporter_ != nullptr;
}

v8::Local<v8::Value> NetLogWrapper::StartLogging(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  base::FilePath path;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !ConvertToFilePath(isolate, value, &path) ||
      path.empty()) {
    args->ThrowTypeError(names::kNetLogEmptyPathError);
    return v8::Undefined(isolate);
  }
  CaptureMode mode = CaptureMode::kDefault;
  uint64_t max_size = std::numeric_limits<uint64_t>::max();
  v8::Local<v8::Value> options_value;
  // A second argument that is not an object, null included, is ignored and leaves the defaults.
  if (args->GetNext(&options_value) && options_value->IsObject()) {
    ScriptDictionary options(isolate, options_value.As<v8::Object>());
    v8::Local<v8::Value> option;
    // An undefined option counts as absent, but null does not: it reaches the parser, is no string
    // and throws.
    if (options.GetValue(names::kCaptureModeOption, &option) &&
        !option->IsUndefined() && !ParseCaptureMode(option, &mode)) {
      args->ThrowTypeError(names::kNetLogCaptureModeError);
      return v8::Undefined(isolate);
    }
    if (options.GetValue(names::kMaxFileSizeOption, &option) &&
        !option->IsUndefined()) {
      // NaN stands for a value of the wrong type and fails the range check below, so one throw
      // serves both.
      const double size = option->IsNumber()
                              ? option.As<v8::Number>()->Value()
                              : std::numeric_limits<double>::quiet_NaN();
      // The range is tested first because converting a double that uint64_t cannot hold is
      // undefined. Written as a negated range, the test also catches NaN. The upper bound is 2^53
      // - 1. 1.5 truncates to 1, differs from itself and throws, while 0 and 4096 pass.
      if (!(size >= 0 && size <= 9007199254740991.0) ||
          size != static_cast<double>(static_cast<uint64_t>(size))) {
        args->ThrowTypeError(names::kNetLogMaxSizeError);
        return v8::Undefined(isolate);
      }
      max_size = static_cast<uint64_t>(size);
    }
  }
  // Checked after the options, so a bad option is reported even while a log runs.
  if (exporter_) {
    args->ThrowTypeError(names::kNetLogRunningError);
    return v8::Undefined(isolate);
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  pending_start_.emplace(std::move(promise));
  exporter_ = browser_context_->GetDefaultStoragePartition()
                  ->GetNetworkContext()
                  ->CreateNetLogExporter();
  // The log starts where its file is made, so that a quit meanwhile still
  // finds it started, or stopped, and the file whole.
  start_result_ = std::make_shared<std::optional<StartResult>>();
  // The task holds references to the exporter and the answer slot, so both outlive a stop or this
  // object. The reply is bound to a weak pointer and is dropped once the object is gone. A file
  // already at the path is overwritten.
  file_task_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](base::FilePath path, scoped_refptr<network::NetLogExporter> log,
             CaptureMode mode, uint64_t max_size, base::Value::Dict constants,
             std::shared_ptr<std::optional<StartResult>> out) {
            base::File file(
                path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
            *out = file.IsValid() ? StartResult(log->Start(std::move(file),
                                                           std::move(constants),
                                                           mode, max_size),
                                                base::File::FILE_OK)
                                  : StartResult(net::OK, file.error_details());
            // The slot is filled before the reply is posted, so QuitStarted() can read it once
            // this task has run.
            return **out;
          },
          path, exporter_, mode, max_size,
          network::NetLogExporter::BuildConstants(BuildNetLogClientConstants()),
          start_result_),
      base::BindOnce(&NetLogWrapper::OnExporterStarted,
                     weak_factory_.GetWeakPtr()));
  return handle;
}

void NetLogWrapper::QuitStarted() {
  if (!pending_start_) {
    return;
  }
  // The file sequence's work is short; what it did is the answer.
  base::ScopedAllowBlocking allow_blocking;
  base::WaitableEvent done;
  // The sequence runs its tasks in order, so when this one signals, the start posted earlier has
  // written its answer. Unretained works because done stays on this stack until Wait() returns.
  file_task_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&base::WaitableEvent::Signal, base::Unretained(&done)));
  done.Wait();
  const std::optional<StartResult> result = *start_result_;
  // An unfilled slot counts as net::ERR_FAILED.
  OnExporterStarted(
      result.value_or(StartResult(net::ERR_FAILED, base::File::FILE_OK)));
}

void NetLogWrapper::OnExporterStarted(StartResult result) {
  if (!pending_start_) {
    return;
  }
  // Taken out before settling, so nothing that runs on settlement sees this start as pending. The
  // reset is needed because a moved-from optional still holds a value.
  PendingPromise promise = std::move(*pending_start_);
  pending_start_.reset();
  if (!exporter_) {
    // Stopped before the file was there: this start did not happen.
    SettlePromiseWithNetError(std::move(promise), net::ERR_ABORTED);
    return;
  }
  // The file error goes first: with an unusable file the net code in the pair is net::OK and would
  // read as success.
  if (result.second != base::File::FILE_OK) {
    // Idle again before the script hears of it.
    exporter_ = nullptr;
    std::ignore =
        promise.RejectWithErrorText(base::File::ErrorToString(result.second));
    return;
  }
  if (result.first != net::OK) {
    exporter_ = nullptr;
  }
  SettlePromiseWithNetError(std::move(promise), result.first);
}

v8::Local<v8::Promise> NetLogWrapper::StopLogging(gin::Arguments* args) {
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  if (!exporter_) {
    std::ignore = promise.RejectWithErrorText(names::kNetLogNotRunningError);
    return handle;
  }
  // The local reference keeps the exporter alive through Stop() while the object already counts as
  // idle.
  scoped_refptr<network::NetLogExporter> exporter = std::move(exporter_);
  exporter_ = nullptr;
  SettlePromiseWithNetError(std::move(promise),
                            exporter->Stop(base::Value::Dict()));
  return handle;
}

}  // namespace vireo
