/*
 * Lets script start crash reporting, manage the extra parameters sent with reports, list uploaded
 * reports and switch uploading. Starting fills in the process's crash reporter client, stores the
 * extras as crash keys and then initializes Crashpad. The parameter functions work on those same
 * crash keys, and the upload switch on that same client, so changes made after the start go to the
 * same places. ConvertToStringMap turns a script object into the string map form that the start
 * takes.
 */
#include "src/api/app/modules/crash_reporter_module.h"

#include <node.h>
#include <v8.h>

#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/path_service.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/crashpad/crash_upload_list.h"
#include "platform/crashpad/crashpad.h"
#include "src/api/app/modules/crash_reporter_names.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/process_type_flags.h"
#include "src/common/app_crash_reporter_client.h"
#include "src/common/crash_keys.h"

namespace vireo {
namespace {

namespace names = crash_reporter_names;

// Crash reporting starts at most once per process.
bool g_started = false;

void StartCrashReporter(const std::string& upload_url,
                        bool upload_to_server,
                        bool /*ignore_system_crash_handler*/,
                        bool rate_limited,
                        bool compressed,
                        const StringMap& global_extra,
                        const StringMap& extra,
                        bool is_node_process) {
  // A second start returns silently, and its URL, switches and parameters are all dropped. Later
  // changes go through the other functions.
  if (g_started) {
    return;
  }
  g_started = true;
  // The client is installed before it is fetched, and filled in completely before Crashpad is
  // initialized at the end, so the settings are in place by then.
  AppCrashReporterClient::Install();
  AppCrashReporterClient* client = AppCrashReporterClient::Get();
  client->SetUploadUrl(upload_url);
  client->SetUploadEnabled(upload_to_server);
  client->SetRateLimited(rate_limited);
  client->SetCompressed(compressed);
  client->SetGlobalParameters(global_extra);
  // Extras go to the same store as AddExtraParameter's, so script can list or remove them later.
  // The global ones go to the client instead.
  for (const auto& [key, value] : extra) {
    PutCrashKeyValue(key, value);
  }
  // A Node process is named outright; the others use their process type switch.
  const std::string process_type =
      is_node_process ? names::kNodeProcessType : GetProcessTypeSwitch();
  base::FilePath user_data;
  base::PathService::Get(content::DIR_USER_DATA, &user_data);
  // Paths are UTF-8 already on this build.
  crash_reporter::InitializeCrashpadWithEmbeddedHandler(
      InMainProcess(), process_type, user_data.value(), std::string());
}

// Does not look at `g_started`: the pair is passed on whether or not reporting has started.
void AddExtraParameter(const std::string& key, const std::string& value) {
  PutCrashKeyValue(key, value);
}

void RemoveExtraParameter(const std::string& key) {
  ClearCrashKeyValue(key);
}

// Builds a fresh object from the current crash keys, so changing it in script does not change the
// parameters.
v8::Local<v8::Value> GetParameters(v8::Isolate* isolate) {
  StringMap values;
  GetCrashKeyValues(&values);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  for (const auto& [key, value] : values) {
    // One failed property gives up the whole result; script never gets a partial list that looks
    // complete.
    if (!result
             ->CreateDataProperty(context, gin::StringToV8(isolate, key),
                                  gin::StringToV8(isolate, value))
             .FromMaybe(false)) {
      return {};
    }
  }
  return result;
}

v8::Local<v8::Value> GetUploadedReports(v8::Isolate* isolate) {
  auto list = base::MakeRefCounted<crash_reporter::CrashUploadList>();
  {
    // LoadSync reads the list from disk on the calling thread, which must be allowed to block for
    // it. The braces end that permission before any script object is made.
    base::ScopedAllowBlocking allow_blocking;
    list->LoadSync();
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> reports;
  // SIZE_MAX asks for every report without a limit; the order of the list is kept.
  for (const auto& upload : list->GetUploads(SIZE_MAX)) {
    v8::Local<v8::Object> report = v8::Object::New(isolate);
    v8::Local<v8::Value> date;
    // A report needs both its date, in milliseconds since the Unix epoch, and its id. If either
    // cannot be set, the whole call returns empty.
    if (!v8::Date::New(context,
                       upload.upload_time.InMillisecondsFSinceUnixEpoch())
             .ToLocal(&date) ||
        !report
             ->CreateDataProperty(
                 context, gin::StringToV8(isolate, names::kReportDate), date)
             .FromMaybe(false) ||
        !report
             ->CreateDataProperty(context,
                                  gin::StringToV8(isolate, names::kReportId),
                                  gin::StringToV8(isolate, upload.upload_id))
             .FromMaybe(false)) {
      return {};
    }
    reports.push_back(report);
  }
  // Made in one step from the collected handles, so no element has to be stored through a call
  // that can fail.
  return v8::Array::New(isolate, reports.data(), reports.size());
}

// Changes the same client setting that the start filled in from its own argument.
void SetUploadToServer(bool upload) {
  AppCrashReporterClient::Get()->SetUploadEnabled(upload);
}

bool GetUploadToServer() {
  return AppCrashReporterClient::Get()->IsUploadEnabled();
}

void FillCrashReporterExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kStart, &StartCrashReporter);
  SetExportMethod(isolate, exports, names::kAddExtraParameter,
                  &AddExtraParameter);
  SetExportMethod(isolate, exports, names::kRemoveExtraParameter,
                  &RemoveExtraParameter);
  SetExportMethod(isolate, exports, names::kGetParameters, &GetParameters);
  SetExportMethod(isolate, exports, names::kGetUploadedReports,
                  &GetUploadedReports);
  SetExportMethod(isolate, exports, names::kSetUploadToServer,
                  &SetUploadToServer);
  SetExportMethod(isolate, exports, names::kGetUploadToServer,
                  &GetUploadToServer);
}

// Registration keeps to this record's address, hence static storage.
node::node_module g_crash_reporter_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillCrashReporterExports>);

}  // namespace

// Converts all pairs or fails. A value that is no object leaves `*out` as it was, but a later
// failure leaves it cleared or partly filled, so callers must not use it after false.
bool ConvertToStringMap(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        StringMap* out) {
  if (!value->IsObject()) {
    return false;
  }
  out->clear();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // Takes own enumerable properties, not inherited ones. Index keys are asked for as strings: the
  // key 0 arrives as "0", which the string conversion below can take.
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
    // Reading a property can run a getter that throws; that, or a key or item that does not
    // convert to a string, fails the whole conversion.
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

void RegisterCrashReporterModule() {
  RegisterModuleBinding(&g_crash_reporter_module);
}

}  // namespace vireo
