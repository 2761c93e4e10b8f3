/*
 * Offers script the recording of traces: listing categories, starting, stopping into a file and
 * asking for buffer usage, each answered by a promise. A stop takes the longest path:
 * StopRecording settles on a file, the script's or a temporary one made on the thread pool,
 * StopRecordingTo asks the controller for the trace as text, WriteTraceFile stores it on a pool
 * thread, and SettleStop resolves with the path or rejects with a reason. Promises are moved along
 * with the callbacks, so each step owns the one it must settle.
 */
#include "src/api/app/modules/content_tracing_module.h"

#include <errno.h>
#include <node.h>
#include <v8.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/trace_event/trace_config.h"
#include "platform/content/public/browser/tracing_controller.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/api/app/modules/content_tracing_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/common/file_replacement.h"

namespace vireo {
namespace {

namespace names = content_tracing_names;

// Builds `config` from the filter form, else from the dictionary form.
bool ConvertTraceConfigFromV8(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              base::trace_event::TraceConfig* config) {
  // The filter form needs both options as strings. An object with only `categoryFilter` falls
  // through and is read as the dictionary form.
  ScriptDictionary options(isolate);
  if (ConvertToDictionary(isolate, value, &options)) {
    std::string filter;
    std::string trace_options;
    if (options.Get(names::kCategoryFilter, &filter) &&
        options.Get(names::kTraceOptions, &trace_options)) {
      *config = base::trace_event::TraceConfig(filter, trace_options);
      return true;
    }
  }
  // Plain strings and numbers could be written as JSON too, but are no configuration.
  if (!value->IsObject()) {
    return false;
  }
  v8::Local<v8::String> json;
  std::string text;
  // Going through JSON text turns a script object into a base::Value. It fails for what JSON
  // cannot hold, such as an object that contains itself.
  if (!v8::JSON::Stringify(isolate->GetCurrentContext(), value)
           .ToLocal(&json) ||
      !gin::ConvertFromV8(isolate, json, &text)) {
    return false;
  }
  std::optional<base::Value> parsed = base::JSONReader::Read(text);
  // Arrays count as objects above and are stopped here: `[1]` parses to a list, not a dictionary.
  if (!parsed || !parsed->is_dict()) {
    return false;
  }
  *config = base::trace_event::TraceConfig(*parsed->GetIfDict());
  return true;
}

void ResolveCategories(PendingPromise promise,
                       const std::set<std::string>& categories) {
  // Script handles may be touched only on the isolate's thread. Off it, the call posts itself
  // there with the promise and a copy of the set; the second run gets no runner and goes on to
  // resolve.
  if (scoped_refptr<base::SingleThreadTaskRunner> runner =
          promise.GetUiTaskRunnerIfOffThread()) {
    runner->PostTask(FROM_HERE, base::BindOnce(&ResolveCategories,
                                               std::move(promise), categories));
    return;
  }
  PromiseResolutionScope scope(promise);
  std::ignore = promise.ResolverHandle()->Resolve(
      scope.context(), ConvertStringSetToV8(promise.isolate(), categories));
}

v8::Local<v8::Promise> GetCategories(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  // The script's promise must be taken before `promise` is moved into the callback; the other
  // functions here keep the same order.
  v8::Local<v8::Promise> result = promise.PromiseObject();
  content::TracingController::GetInstance()->GetCategories(
      base::BindOnce(&ResolveCategories, std::move(promise)));
  return result;
}

v8::Local<v8::Promise> StartRecording(v8::Isolate* isolate,
                                      gin::Arguments* args) {
  base::trace_event::TraceConfig config;
  v8::Local<v8::Value> value;
  // A missing or unusable configuration throws at the call itself; only a refusal by the
  // controller comes back as a rejection.
  if (!args->GetNext(&value) ||
      !ConvertTraceConfigFromV8(isolate, value, &config)) {
    ThrowErrorForNextArgument(args);
    return {};
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  bool started = content::TracingController::GetInstance()->StartTracing(
      config, base::BindOnce(&PendingPromise::ResolveEmptyFromAnyThread,
                             std::move(promise)));
  if (!started) {
    // The refused start dropped its callback with the first promise; the
    // script learns of the refusal from a rejection of its own.
    PendingPromise refused(isolate);
    v8::Local<v8::Promise> rejected = refused.PromiseObject();
    (void)refused.RejectWithErrorText(names::kStartRefusedError);
    return rejected;
  }
  return result;
}

// Settles the stop's promise with `path`, or rejects it with `error`.
void SettleStop(PendingPromise promise,
                const base::FilePath& path,
                const std::string& error) {
  // An empty error text means success throughout the stop path, so a failure must always carry
  // some text.
  if (!error.empty()) {
    PendingPromise::RejectWithErrorTextFromAnyThread(std::move(promise), error);
    return;
  }
  PendingPromise::ResolveFromAnyThread(std::move(promise), path.value());
}

// Runs one of its two callers' result at most once.
struct StopResult {
  explicit StopResult(base::OnceCallback<void(const std::string&)> callback)
      : callback(std::move(callback)) {}
  // Null once it has run, which marks the stop as settled.
  base::OnceCallback<void(const std::string&)> callback;
};

// Shared by the writer of the file and by StopRecordingTo when the controller refuses. Whichever
// comes first settles the promise, and a later call finds the callback null and does nothing.
void RunStopResult(std::shared_ptr<StopResult> result, std::string error) {
  if (result->callback) {
    std::move(result->callback).Run(error);
  }
}

// The reason a trace file cannot be written, in the module's own words
// where it has them and in the system's otherwise.
std::string DescribeWriteError(const base::FilePath& path, int os_error) {
  // The path is looked at as well as the code, so a directory in the file's place is named as such
  // whatever error the system gave.
  if (os_error == EISDIR || base::DirectoryExists(path)) {
    return names::kTraceFileIsDirectory;
  }
  switch (os_error) {
    case EACCES:
    case EPERM:
      return names::kTraceFileAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return names::kTraceFileNotFound;
    case ENOSPC:
      return names::kTraceFileNoSpace;
    default:
      // Zero means no code was recorded; EIO stands in, because the system's text for 0 would
      // describe no error at all.
      return strerror(os_error != 0 ? os_error : EIO);
  }
}

// On a thread-pool thread: writes the trace beside its file and moves it
// there once whole, and settles the stop with an error naming the path
// when it cannot (leaving no file there).
void WriteTraceFile(std::shared_ptr<StopResult> result,
                    const base::FilePath& path,
                    std::unique_ptr<std::string> trace) {
  FileReplacement replacement(path);
  if (replacement.Open()) {
    const int size = static_cast<int>(trace->size());
    // Cleared so that a value found after the write can only come from it. A short write that
    // leaves 0 counts as a full disk: with 60 of 100 bytes written and no errno, the reason reads
    // "no space left on the device".
    errno = 0;
    if (replacement.file().WriteAtCurrentPos(trace->data(), size) != size) {
      replacement.SetWriteError(errno != 0 ? errno : ENOSPC);
    }
    // Reached after a short write too, so this relies on Commit to fail once a write error has
    // been set.
    if (replacement.Commit()) {
      RunStopResult(result, std::string());
      return;
    }
  }
  // For /tmp/t without permission the text is "Failed to write the trace file /tmp/t: permission
  // denied".
  RunStopResult(result, names::kTraceFileWriteError + path.value() + ": " +
                            DescribeWriteError(path, replacement.os_error()));
}

}  // namespace

class ContentTracing {
 public:
  // Common end of both kinds of stop, with the script's path or with the temporary file's. `path`
  // is nullopt when no temporary file could be made.
  static void StopRecordingTo(PendingPromise promise,
                              std::optional<base::FilePath> path) {
    auto settle = base::BindOnce(&SettleStop, std::move(promise),
                                 path.value_or(base::FilePath()));
    content::TracingController* controller =
        content::TracingController::GetInstance();
    // Asked before the path is looked at, so a stop that lacks both a recording and a file reports
    // the missing recording.
    if (!controller->IsTracing()) {
      std::move(settle).Run(names::kNotRecordingError);
      return;
    }
    if (!path || path->empty()) {
      std::move(settle).Run(names::kNoTraceFileError);
      return;
    }
    // Shared, because both the endpoint's callback and the refusal below may have to settle the
    // stop.
    auto result = std::make_shared<StopResult>(std::move(settle));
    // The trace comes back as text, so that a file that cannot be written
    // rejects the stop instead of passing unnoticed.
    scoped_refptr<content::TracingController::TraceDataEndpoint> endpoint =
        content::TracingController::CreateStringEndpoint(
            base::BindOnce(&WriteTraceFile, result, *path));
    // A refused stop is answered here; waiting for the endpoint alone could leave the promise
    // pending.
    if (!controller->StopTracing(endpoint)) {
      RunStopResult(result, names::kStopFailedError);
    }
  }
};

namespace {

// Touches the disk, so it runs on the thread pool. The file is really created, which reserves its
// name until the trace replaces it.
std::optional<base::FilePath> CreateTraceFile() {
  base::FilePath dir;
  base::FilePath file;
  if (!base::GetTempDir(&dir) || !base::CreateTemporaryFileInDir(dir, &file)) {
    return std::nullopt;
  }
  return file;
}

v8::Local<v8::Promise> StopRecording(v8::Isolate* isolate,
                                     gin::Arguments* args) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  base::FilePath path;
  // Only an argument that converts to a path is consumed. Any other is ignored, and the stop falls
  // back to a temporary file, as it does for an empty path.
  if (args->Length() > args->next() &&
      ConvertToFilePath(isolate, args->PeekNext(), &path)) {
    args->Skip();
  }
  if (!path.empty()) {
    ContentTracing::StopRecordingTo(std::move(promise), path);
    return result;
  }
  // The reply runs on the sequence that posted the task, so StopRecordingTo is back on this thread
  // when it talks to the controller.
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, base::BindOnce(&CreateTraceFile),
      base::BindOnce(&ContentTracing::StopRecordingTo, std::move(promise)));
  return result;
}

void ResolveBufferUsage(PendingPromise promise,
                        float percent_full,
                        size_t approximate_count) {
  // Makes no thread hop as ResolveCategories does, so it must be called on the isolate's thread.
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  v8::Local<v8::Object> usage = v8::Object::New(isolate);
  // Script numbers are doubles: the count stays exact up to 2^53.
  if (usage
          ->CreateDataProperty(
              scope.context(), gin::StringToV8(isolate, names::kPercentage),
              v8::Number::New(isolate, static_cast<double>(percent_full)))
          .FromMaybe(false) &&
      usage
          ->CreateDataProperty(
              scope.context(), gin::StringToV8(isolate, names::kValue),
              v8::Number::New(isolate, static_cast<double>(approximate_count)))
          .FromMaybe(false)) {
    std::ignore = promise.ResolverHandle()->Resolve(scope.context(), usage);
  }
}

v8::Local<v8::Promise> GetTraceBufferUsage(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  content::TracingController::GetInstance()->GetTraceBufferUsage(
      base::BindOnce(&ResolveBufferUsage, std::move(promise)));
  return result;
}

void FillContentTracingExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> /*context*/,
                               v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetCategories, &GetCategories);
  SetExportMethod(isolate, exports, names::kStartRecording, &StartRecording);
  SetExportMethod(isolate, exports, names::kStopRecording, &StopRecording);
  SetExportMethod(isolate, exports, names::kGetTraceBufferUsage,
                  &GetTraceBufferUsage);
}

// Registered by address, hence static.
node::node_module g_content_tracing_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillContentTracingExports>);

}  // namespace

// A std::set iterates in sorted order, so "b" and "a" come out as ["a", "b"]. A failed store ends
// the process rather than leave a hole in the array.
v8::Local<v8::Array> ConvertStringSetToV8(v8::Isolate* isolate,
                                          const std::set<std::string>& set) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(set.size()));
  uint32_t index = 0;
  for (const std::string& item : set) {
    CHECK(array->Set(context, index++, gin::StringToV8(isolate, item))
              .FromMaybe(false));
  }
  return array;
}

void RegisterContentTracingModule() {
  RegisterModuleBinding(&g_content_tracing_module);
}

}  // namespace vireo
