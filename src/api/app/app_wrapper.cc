#include "src/api/app/app_wrapper.h"

#include <v8.h>

#include <algorithm>

#include "platform/base/check.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/common/process_type.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/win/process.h"
#include "src/api/app/app_converters.h"
#include "src/api/app/app_identity.h"
#include "src/api/app/app_names.h"
#include "src/api/app/process_metrics_record.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/app_main_parts.h"

namespace vireo {
namespace {

// The launch information as a script object; an empty object when it does
// not convert.
v8::Local<v8::Value> DictToV8(v8::Isolate* isolate,
                              const base::Value::Dict& dict) {
  std::string json;
  v8::Local<v8::Value> value;
  if (!base::JSONWriter::Write(base::Value(dict.Clone()), &json) ||
      !v8::JSON::Parse(isolate->GetCurrentContext(),
                       gin::StringToV8(isolate, json))
           .ToLocal(&value)) {
    return v8::Object::New(isolate);
  }
  return value;
}

// The lifecycle-bound entries act on the lifecycle, whatever the call's
// receiver. Scripts run only while it exists.
AppLifecycle* Lifecycle() {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  CHECK(lifecycle);
  return lifecycle;
}

void Quit() {
  Lifecycle()->RequestQuit();
}

void Focus() {
  Lifecycle()->FocusApp();
}

std::string GetVersion() {
  return AppLifecycle::GetAppVersion();
}

void SetVersion(const std::string& version) {
  AppLifecycle::SetAppVersion(version);
}

std::string GetName() {
  return AppLifecycle::GetAppName();
}

void SetName(const std::string& name) {
  AppLifecycle::SetAppName(name);
}

bool IsReady() {
  return Lifecycle()->IsReady();
}

v8::Local<v8::Promise> WhenReady(v8::Isolate* isolate) {
  return Lifecycle()->GetReadyPromise(isolate);
}

void SetAppUserModelId(const std::u16string& id) {
  SetProcessAppId(id);
}

std::string GetUserAgentFallback() {
  AppBrowserClient* client = AppBrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

void SetUserAgentFallback(const std::string& user_agent) {
  if (AppBrowserClient* client = AppBrowserClient::Get()) {
    client->SetUserAgentOverride(user_agent);
  }
}

// Opens `pid` for the record to duplicate; the current process for 0.
HANDLE OpenForRecord(pid_t pid) {
  if (pid == 0 || static_cast<DWORD>(pid) == GetCurrentProcessId()) {
    return GetCurrentProcess();
  }
  return OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
}

}  // namespace

gin::WrapperInfo AppWrapper::kWrapperInfo;

// static
AppWrapper* AppWrapper::Get() {
  static AppWrapper* instance = new AppWrapper;
  return instance;
}

AppWrapper::AppWrapper() {
  if (AppBrowserClient* client = AppBrowserClient::Get()) {
    client->set_delegate(this);
  }
  AppLifecycle::Get()->AddObserver(this);
  TrackProcess(content::PROCESS_TYPE_BROWSER, kBrowserProcessKey, 0, {}, {});
}

AppWrapper::~AppWrapper() {
  AppBrowserClient* client = AppBrowserClient::Get();
  if (client && client->delegate() == this) {
    client->set_delegate(nullptr);
  }
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->RemoveObserver(this);
  }
  if (content::GpuDataManager::Initialized()) {
    content::GpuDataManager::GetInstance()->RemoveObserver(this);
  }
  if (observing_child_processes_) {
    content::BrowserChildProcessObserver::Remove(this);
  }
  while (!processes_.empty()) {
    processes_.pop_back();
  }
}

gin::ObjectTemplateBuilder AppWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, app_names::kTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(app_names::kQuit, CreateMethodTemplate(isolate, &Quit))
      .SetMethod(app_names::kFocus, CreateMethodTemplate(isolate, &Focus))
      .SetMethod(app_names::kGetVersion,
                 CreateMethodTemplate(isolate, &GetVersion))
      .SetMethod(app_names::kSetVersion,
                 CreateMethodTemplate(isolate, &SetVersion))
      .SetMethod(app_names::kGetName, CreateMethodTemplate(isolate, &GetName))
      .SetMethod(app_names::kSetName, CreateMethodTemplate(isolate, &SetName))
      .SetMethod(app_names::kIsReady, CreateMethodTemplate(isolate, &IsReady))
      .SetMethod(app_names::kWhenReady,
                 CreateMethodTemplate(isolate, &WhenReady))
      .SetMethod(app_names::kSetAppUserModelId,
                 CreateMethodTemplate(isolate, &SetAppUserModelId))
      .SetMethod(
          app_names::kSetAppPath,
          CreateMethodTemplate(isolate, &AppWrapper::SetAppPath, options))
      .SetMethod(
          app_names::kGetAppPath,
          CreateMethodTemplate(isolate, &AppWrapper::GetAppPath, options))
      .SetProperty(app_names::kUserAgentFallback,
                   CreateMethodTemplate(isolate, &GetUserAgentFallback),
                   CreateMethodTemplate(isolate, &SetUserAgentFallback));
}

const char* AppWrapper::GetTypeName() {
  return app_names::kTypeName;
}

void AppWrapper::TrackProcess(int32_t kind,
                              int child_id,
                              pid_t pid,
                              std::string service_name,
                              std::string display_name) {
  HANDLE process = OpenForRecord(pid);
  auto record = std::make_unique<ProcessStatsRecord>(
      kind, process, std::move(service_name), std::move(display_name));
  if (process && process != GetCurrentProcess()) {
    CloseHandle(process);
  }
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  if (entry != processes_.end() && entry->first == child_id) {
    entry->second = std::move(record);
    return;
  }
  processes_.emplace(entry, child_id, std::move(record));
}

const ProcessStatsRecord* AppWrapper::FindProcess(int child_id) const {
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  if (entry == processes_.end() || entry->first != child_id) {
    return nullptr;
  }
  return entry->second.get();
}

std::vector<int> AppWrapper::TrackedProcessIds() const {
  std::vector<int> ids;
  for (const ProcessEntry& entry : processes_) {
    ids.push_back(entry.first);
  }
  return ids;
}

void AppWrapper::RemoveProcess(int child_id) {
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  if (entry != processes_.end() && entry->first == child_id) {
    processes_.erase(entry);
  }
}

void AppWrapper::TrackRendererProcess(content::RenderProcessHost* host) {
  TrackProcess(content::PROCESS_TYPE_RENDERER, host->GetID(),
               host->GetProcessPid(), {}, {});
}

void AppWrapper::DropRendererMetrics(content::RenderProcessHost* host) {
  RemoveProcess(host->GetID());
}

void AppWrapper::ReportRendererGone(
    content::RenderProcessHost* host,
    const content::ChildProcessTerminationInfo& info) {
  DropRendererMetrics(host);
  EmitChildProcessGone(content::PROCESS_TYPE_RENDERER, info, {}, {});
}

base::FilePath AppWrapper::AppPathValue() const {
  return app_path_;
}

template <typename... Args>
bool AppWrapper::Emit(std::string_view name, const Args&... args) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate, wrapper, name, event, args...);
  return event_object->IsDefaultPrevented();
}

void AppWrapper::EmitChildProcessGone(
    int32_t kind,
    const content::ChildProcessTerminationInfo& info,
    const std::string& service_name,
    const std::u16string& display_name) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  auto set = [&](const char* key, v8::Local<v8::Value> value) {
    return details
        ->CreateDataProperty(context, gin::StringToV8(isolate, key), value)
        .FromMaybe(false);
  };
  bool complete =
      set(app_names::kGoneType,
          gin::StringToV8(isolate,
                          content::GetProcessTypeNameInEnglish(kind))) &&
      set(app_names::kGoneReason,
          ConvertTerminationStatusToV8(isolate, info.status)) &&
      set(app_names::kGoneExitCode,
          v8::Integer::New(isolate, info.exit_code)) &&
      set(app_names::kGoneServiceName,
          gin::StringToV8(isolate, service_name)) &&
      (display_name.empty() ||
       set(app_names::kGoneName, ConvertWideStringToV8(isolate, display_name)));
  if (complete) {
    Emit(app_names::kChildProcessGoneEvent, details);
  }
}

void AppWrapper::BeforeQuitRequested(bool* prevent) {
  if (Emit(app_names::kBeforeQuitEvent)) {
    *prevent = true;
  }
}

void AppWrapper::QuitImminent(bool* prevent) {
  if (Emit(app_names::kWillQuitEvent)) {
    *prevent = true;
  }
}

void AppWrapper::LastWindowClosed() {
  Emit(app_names::kWindowAllClosedEvent);
}

void AppWrapper::QuitStarted() {
  AppMainParts* parts = AppMainParts::Get();
  Emit(app_names::kQuitEvent, parts ? parts->StoredExitCode() : 0);
}

void AppWrapper::LaunchStarting() {
  Emit(app_names::kWillFinishLaunchingEvent);
}

void AppWrapper::LaunchFinished(base::Value::Dict launch_info) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  Emit(app_names::kReadyEvent, DictToV8(isolate, launch_info));
}

void AppWrapper::AccessibilityChanged() {
  // No accessibility modes on this build: support is never on.
  Emit(app_names::kAccessibilitySupportChangedEvent, false);
}

void AppWrapper::MainLoopAboutToRun() {
  // Child processes launched before this are not in the table.
  if (observing_child_processes_) {
    return;
  }
  observing_child_processes_ = true;
  content::BrowserChildProcessObserver::Add(this);
  content::GpuDataManager::GetInstance()->AddObserver(this);
}

void AppWrapper::OnGpuInfoUpdate() {
  Emit(app_names::kGpuInfoUpdateEvent);
}

void AppWrapper::BrowserChildProcessLaunchedAndConnected(
    const content::ChildProcessData& data) {
  TrackProcess(data.process_type, data.id, data.pid, data.metrics_name,
               base::UTF16ToUTF8(data.name));
}

void AppWrapper::BrowserChildProcessHostDisconnected(
    const content::ChildProcessData& data) {
  RemoveProcess(data.id);
}

void AppWrapper::BrowserChildProcessCrashed(
    const content::ChildProcessData& data,
    const content::ChildProcessTerminationInfo& info) {
  RemoveProcess(data.id);
  EmitChildProcessGone(data.process_type, info, data.metrics_name, data.name);
}

void AppWrapper::BrowserChildProcessKilled(
    const content::ChildProcessData& data,
    const content::ChildProcessTerminationInfo& info) {
  RemoveProcess(data.id);
  EmitChildProcessGone(data.process_type, info, data.metrics_name, data.name);
}

void AppWrapper::SetAppPath(const base::FilePath& path) {
  app_path_ = path;
}

std::string AppWrapper::GetAppPath() {
  return app_path_.AsUTF8Unsafe();
}

}  // namespace vireo
