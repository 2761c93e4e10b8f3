/*
 * Implements the script-visible application object, one instance whose template maps script names
 * to free functions and to its own methods. Scripts call in through that template; the other way,
 * callbacks from the lifecycle, the browser client, child processes and the GPU data leave through
 * Emit as events, and a prevented default is handed back as the answer. GPU switches and the
 * lock's watch that are asked for too early wait in pending flags until MainLoopAboutToRun. The
 * process table, sorted by child id, is fed by launch and exit callbacks and read by
 * GetAppMetrics.
 */
#include "src/api/app/app_wrapper.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <v8-value-serializer.h>
#include <v8.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

#include "platform/base/base_paths.h"
#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/browser/browser_thread.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/browser/process_singleton.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/process_type.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/ui/base/icon_manager.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/process.h"
#include "src/api/app/app_certificates.h"
#include "src/api/app/app_identity.h"
#include "src/api/app/app_names.h"
#include "src/api/app/app_network_settings.h"
#include "src/api/app/app_paths.h"
#include "src/api/app/gpu_info_collector.h"
#include "src/api/app/jump_list.h"
#include "src/api/app/process_metrics_record.h"
#include "src/api/app/shell_integration_bindings.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/browser_main_state.h"
#include "src/browser/browser_names.h"
#include "src/common/app_path_provider.h"
#include "src/common/app_switches.h"
#include "src/common/packaged_build.h"
#include "src/common/process_argv_store.h"
#include "src/contents/contents_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/net/relaunch.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/win/badge_overlay.h"
#include "src/win/message_box.h"

namespace vireo {
namespace {

// Makes `dir` and the folders above it that are missing; false, with the
// system's reason in `*reason`, when one cannot be made.
bool MakeFolder(const base::FilePath& dir, std::string* reason) {
  if (base::DirectoryExists(dir)) {
    return true;
  }
  // Parents are made first, by recursion: for a/b/c with only a present, b is made and then c. The
  // topmost folder is its own DirName, which ends the climb.
  const base::FilePath parent = dir.DirName();
  if (parent != dir && !MakeFolder(parent, reason)) {
    return false;
  }
  // The mode gives access to the owner alone. The second existence test accepts a folder that
  // another process made between the check above and this call.
  if (mkdir(dir.value().c_str(), 0700) == 0 || base::DirectoryExists(dir)) {
    return true;
  }
  // Something other than a folder is in the way.
  *reason = strerror(errno == EEXIST ? ENOTDIR : errno);
  return false;
}

// Throws the Error of a lock that cannot be taken in `user_data`.
void ThrowLockError(v8::Isolate* isolate,
                    const base::FilePath& user_data,
                    const std::string& reason) {
  // This only leaves the exception pending; the caller still has to return to the script without
  // further script work.
  isolate->ThrowException(v8::Exception::Error(
      gin::StringToV8(isolate, app_names::kSingleInstanceLockErrorPrefix +
                                   user_data.value() + ": " + reason)));
}

// Gives an event argument for a page. It is null both without a page and when no wrapper could be
// made, so listeners are not handed an empty handle.
v8::Local<v8::Value> ContentsObject(v8::Isolate* isolate,
                                    content::WebContents* web_contents) {
  v8::Local<v8::Object> object =
      web_contents
          ? WebContentsWrapper::GetOrCreateFor(isolate, web_contents).first
          : v8::Local<v8::Object>();
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

// The launch information as a script object; an empty object when it does
// not convert.
v8::Local<v8::Value> DictToV8(v8::Isolate* isolate,
                              const base::Value::Dict& dict) {
  // Converts by way of JSON text: the dictionary is written out and V8 parses the result. A
  // failure on either side ends in the same fallback object.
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
  // The CHECK stops the process here if the lifecycle is missing, instead of letting a caller go
  // on with a null pointer.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  CHECK(lifecycle);
  return lifecycle;
}

// This only asks for the quit, in contrast to Exit below, which begins the shutdown outright.
void Quit() {
  Lifecycle()->RequestQuit();
}

// Shutdown at once: no quit event can prevent it and no window is asked.
void Exit() {
  Lifecycle()->BeginShutdown();
}

void Focus() {
  Lifecycle()->FocusApp();
}

// An optional count; a present argument that is no integer throws.
bool SetBadgeCount(gin::Arguments* args) {
  // Stays unset when the script passes no argument, which the lifecycle can tell apart from an
  // explicit 0.
  std::optional<int32_t> count;
  if (args->Length() > 0) {
    int32_t value = 0;
    if (!args->GetNext(&value)) {
      ThrowErrorForNextArgument(args);
      return false;
    }
    count = value;
  }
  return Lifecycle()->UpdateTaskbarBadge(count);
}

int32_t GetBadgeCount() {
  return Lifecycle()->badge_count();
}

// Options that are no object are refused; values of other types than text
// are kept and ignored by the panel.
void SetAboutPanelOptions(gin::Arguments* args) {
  // Peeking tells a missing argument from one of the wrong type, so that each gets its own error.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty()) {
    args->set_insufficient_arguments();
    args->ThrowError();
    return;
  }
  // Past the options, so that the error names them.
  args->Skip();
  // Converted into a fresh dictionary, so options that fail to convert leave the panel's earlier
  // ones in place.
  base::Value::Dict options;
  if (!value->IsObject() ||
      !ConvertV8ToDictionaryValue(args->isolate(), value, &options)) {
    args->ThrowError();
    return;
  }
  Lifecycle()->SetAboutPanelOptions(std::move(options));
}

void ShowAboutPanel() {
  Lifecycle()->ShowAboutPanel();
}

// The about panel's box: the information icon, the task dialog's own OK
// button, the application's name as title; its answer is not used.
void ShowAboutPanelBox(const std::string& text, const gfx::ImageSkia& icon) {
  MessageBoxRequest request;
  request.type = 1;
  request.message = text;
  request.icon = icon;
  request.default_id = -1;
  request.cancel_id = -1;
  RunMessageBoxAsync(request, base::BindOnce([](int, bool) {}));
}

void ShowEmojiPanel() {
  Lifecycle()->ShowEmojiPanel();
}

// The version and name entries use static members of AppLifecycle and so need no instance, unlike
// those that go through Lifecycle().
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

// The jump-list functions below open their list under the process's id, so a script that wants an
// id of its own has to set it before using them.
void SetAppUserModelId(const std::u16string& id) {
  SetProcessAppId(id);
}

std::string GetUserAgentFallback() {
  AppBrowserClient* client = AppBrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

void SetUserAgentFallback(const std::string& user_agent) {
  // Without a client the call does nothing, and the text is not kept for a client made later. The
  // getter gives an empty string in that case.
  if (AppBrowserClient* client = AppBrowserClient::Get()) {
    client->SetUserAgentOverride(user_agent);
  }
}

// Empty as long as there is no browser process object. GetSystemLocale differs in that it throws
// when called before ready.
std::string GetLocale() {
  return g_browser_process ? g_browser_process->GetApplicationLocale()
                           : std::string();
}

v8::Local<v8::Value> GetJumpListSettings(v8::Isolate* isolate) {
  // The count the script sees unless Begin writes another. A failed Begin is only logged, so the
  // script still gets a settings object, with this count and whatever list of removed entries
  // there is.
  int min_slots = 10;
  std::vector<JumpEntry> removed;
  TaskbarJumpList jump_list(GetProcessAppId());
  if (jump_list.Begin(&min_slots, &removed)) {
    // Reading leaves the shell's list as it was.
    jump_list.Abort();
  } else {
    LOG(ERROR) << app_names::kJumpListBeginFailedLog;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> settings = v8::Object::New(isolate);
  v8::Local<v8::Value> removed_value =
      ConvertJumpEntryListToV8(isolate, removed);
  // The chain stops at the first step that fails, so no further property is set while an exception
  // may be pending; the empty handle passes the failure on.
  if (removed_value.IsEmpty() ||
      !settings
           ->CreateDataProperty(
               context, gin::StringToV8(isolate, app_names::kJumpMinItems),
               v8::Integer::New(isolate, min_slots))
           .FromMaybe(false) ||
      !settings
           ->CreateDataProperty(
               context, gin::StringToV8(isolate, app_names::kJumpRemovedItems),
               removed_value)
           .FromMaybe(false)) {
    return {};
  }
  return settings;
}

JumpListResult WriteJumpList(v8::Local<v8::Value> value, gin::Arguments* args) {
  TaskbarJumpList jump_list(GetProcessAppId());
  // Null asks for the list to be deleted, which needs no pair of Begin and Commit.
  if (value->IsNull()) {
    return jump_list.Delete() ? JumpListResult::kSuccess
                              : JumpListResult::kGenericError;
  }
  std::vector<JumpEntryGroup> groups;
  // Converted before Begin, so a malformed argument leaves no half-open list behind.
  if (!ConvertToJumpEntryGroupList(args->isolate(), value, &groups)) {
    args->ThrowTypeError(app_names::kJumpListArgumentError);
    return JumpListResult::kArgumentError;
  }
  if (!jump_list.Begin()) {
    return JumpListResult::kGenericError;
  }
  // A failure in here does not skip the commit: what could be appended is still committed, and the
  // result is kept for the script.
  JumpListResult result = jump_list.AppendGroups(groups);
  if (!jump_list.Commit()) {
    LOG(ERROR) << app_names::kJumpListCommitFailedLog;
    // The earlier failure wins. A commit error is reported only when the appending itself went
    // well.
    if (result == JumpListResult::kSuccess) {
      result = JumpListResult::kGenericError;
    }
  }
  return result;
}

v8::Local<v8::Value> SetJumpList(v8::Local<v8::Value> value,
                                 gin::Arguments* args) {
  return ConvertJumpListResultToV8(args->isolate(), WriteJumpList(value, args));
}

v8::Local<v8::Value> GetGpuFeatureStatus(v8::Isolate* isolate) {
  return DictToV8(isolate,
                  content::GpuDataManager::GetInstance()->GetFeatureStatus());
}

v8::Local<v8::Promise> GetGpuInfo(v8::Isolate* isolate,
                                  const std::string& info_type) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // Bad types and denied access both reject the promise that is returned; neither throws.
  if (info_type != app_names::kGpuInfoComplete &&
      info_type != app_names::kGpuInfoBasic) {
    std::ignore = promise.RejectWithErrorText(app_names::kGpuInfoTypeError);
    return result;
  }
  std::string reason;
  if (!content::GpuDataManager::GetInstance()->GpuAccessAllowed(&reason)) {
    std::ignore =
        promise.RejectWithErrorText(app_names::kGpuAccessDeniedPrefix + reason);
    return result;
  }
  GpuInfoCollector* collector = GpuInfoCollector::GetInstance();
  // The type was checked above, so the else branch can only be the basic request. Either way the
  // collector takes over the promise and has to settle it.
  if (info_type == app_names::kGpuInfoComplete) {
    collector->RequestCompleteInfo(std::move(promise));
  } else {
    collector->ResolveWithInfo(std::move(promise));
  }
  return result;
}

// Whether this x64 process runs translated on an ARM64 machine.
bool IsRunningUnderArm64Translation() {
  uint16_t process_machine = 0;
  uint16_t native_machine = 0;
  // The machine's native type decides, not the type of the process. A call that fails counts as
  // not translated.
  return IsWow64Process2(GetCurrentProcess(), &process_machine,
                         &native_machine) &&
         native_machine == IMAGE_FILE_MACHINE_ARM64;
}

bool IsPackaged() {
  return RunsFromPackagedBuild();
}

// Has no effect on this platform.
void SetActivityType(const std::string& /*type*/) {}

// File icons are asked for at this scale, whatever the displays'.
constexpr float kFileIconScale = 1.0f;

// Missing options, a missing size and an unknown size text all give the normal icon, not an error.
ui::IconManager::IconSize FileIconSizeFromOptions(gin::Arguments* args) {
  ScriptDictionary options(args->isolate());
  std::string size;
  if (!args->GetNext(&options) ||
      !options.Get(app_names::kFileIconSize, &size)) {
    return ui::IconManager::IconSize::kNormal;
  }
  if (size == app_names::kFileIconSmall) {
    return ui::IconManager::IconSize::kSmall;
  }
  if (size == app_names::kFileIconLarge) {
    return ui::IconManager::IconSize::kLarge;
  }
  return ui::IconManager::IconSize::kNormal;
}

void ResolveWithIcon(PendingPromise promise, const gfx::Image& icon) {
  // The scope has to be opened before the image object is made, as the promise is then resolved in
  // the context it provides.
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Object> image =
      NativeImageWrapper::Create(promise.isolate(), icon).first;
  if (image.IsEmpty()) {
    return;
  }
  std::ignore = promise.ResolverHandle()->Resolve(scope.context(), image);
}

// Receives the answer for icons that were not in the cache. The loader reports a failure as an
// empty image, which becomes a rejection here.
void OnFileIconLoaded(PendingPromise promise, gfx::Image icon) {
  if (icon.IsEmpty()) {
    std::ignore = promise.RejectWithErrorText(app_names::kFileIconError);
    return;
  }
  ResolveWithIcon(std::move(promise), icon);
}

// The bytes of `value` as the structured clone writes them; none when it
// cannot be cloned (the serializer's exception is then pending).
std::optional<std::vector<uint8_t>> SerializeValue(v8::Isolate* isolate,
                                                   v8::Local<v8::Value> value) {
  v8::ValueSerializer serializer(isolate);
  // The header holds the format version, which DeserializeValue expects to read first when the
  // bytes arrive in the other instance.
  serializer.WriteHeader();
  if (!serializer.WriteValue(isolate->GetCurrentContext(), value)
           .FromMaybe(false)) {
    return std::nullopt;
  }
  // Release hands over a buffer that the serializer allocated with the C allocator, so it is
  // copied into the vector and then given back with free, not delete.
  std::pair<uint8_t*, size_t> buffer = serializer.Release();
  std::vector<uint8_t> bytes(buffer.first, buffer.first + buffer.second);
  free(buffer.first);
  return bytes;
}

// The value `bytes` hold; null when they hold none.
v8::Local<v8::Value> DeserializeValue(v8::Isolate* isolate,
                                      const std::vector<uint8_t>& bytes) {
  v8::Local<v8::Value> value = v8::Null(isolate);
  if (bytes.empty()) {
    return value;
  }
  // Catches what malformed bytes make the deserializer throw, so that data from another process
  // leaves no exception pending in this one. The result then stays null.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size());
  v8::Local<v8::Value> read;
  if (deserializer.ReadHeader(context).FromMaybe(false) &&
      deserializer.ReadValue(context).ToLocal(&read)) {
    value = read;
  }
  return value;
}

// The enabling switch wins when both are present, and with neither of them the sandbox still
// counts as requested.
bool SandboxRequestedOn(const base::CommandLine& command_line) {
  return command_line.HasSwitch(switches::kEnableSandbox) ||
         !command_line.HasSwitch(::switches::kNoSandbox);
}

// Rows are read in both directions: from name to bit when a script sets features, and from bit to
// name when it asks which are on.
struct AccessibilityFeature {
  uint32_t bit;
  const char* name;
};

// In the order they are reported.
constexpr AccessibilityFeature kAccessibilityFeatures[] = {
    {1 << 0, "nativeAPIs"},
    {1 << 1, "webContents"},
    {1 << 2, "inlineTextBoxes"},
    {1 << 3, app_names::kExtendedPropertiesFeature},
    {1 << 4, "html"},
    {1 << 6, "labelImages"},
    {1 << 7, "pdfPrinting"},
    {1 << 10, "screenReader"},
};
// All four low bits: complete support.
constexpr uint32_t kCompleteAccessibility = 15;

uint32_t AccessibilityMode() {
  // The low 32 bits are the mode flags.
  return static_cast<uint32_t>(content::BrowserAccessibilityState::GetInstance()
                                   ->GetAccessibilityMode());
}

// One process's metrics object; empty when a property cannot be set.
v8::Local<v8::Object> ProcessMetricsToV8(v8::Isolate* isolate,
                                         v8::Local<v8::Context> context,
                                         ProcessStatsRecord* record) {
  // Defines the property on the object itself, so setters that a script placed on Object.prototype
  // do not run. Failures are gathered in `ok`, which makes the later sets short-circuit.
  auto set = [&](v8::Local<v8::Object> object, const char* key,
                 v8::Local<v8::Value> value) {
    return object
        ->CreateDataProperty(context, gin::StringToV8(isolate, key), value)
        .FromMaybe(false);
  };
  auto number = [&](double value) { return v8::Number::New(isolate, value); };
  v8::Local<v8::Object> cpu = v8::Object::New(isolate);
  double usage = 0;
  // A record without metrics still gets an entry: its usage and creation time are 0, and the
  // cumulative figure is left out.
  base::ProcessMetrics* process_metrics = record->metrics();
  std::optional<base::TimeDelta> cpu_time;
  if (process_metrics) {
    cpu_time = process_metrics->GetCumulativeCPUUsage();
  }
  bool ok = true;
  if (cpu_time) {
    // In seconds, as the process object's own figures.
    ok = set(cpu, app_names::kCpuCumulativeUsage,
             number(cpu_time->InSecondsF()));
    usage = process_metrics->GetPlatformIndependentCPUUsage();
  }
  // Spreads the usage over all processors, so 200 on 8 of them reads as 25. The lower bound of 1
  // covers sysconf returning -1, which would turn the sign.
  const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  ok = ok &&
       set(cpu, app_names::kCpuPercentUsage,
           number(usage / static_cast<double>(processors))) &&
       set(cpu, app_names::kCpuIdleWakeups, v8::Integer::New(isolate, 0));

  v8::Local<v8::Object> metrics = v8::Object::New(isolate);
  base::Time created =
      process_metrics ? process_metrics->GetCreationTime() : base::Time();
  ok =
      ok && set(metrics, app_names::kMetricsCpu, cpu) &&
      set(metrics, app_names::kMetricsPid,
          v8::Integer::NewFromUnsigned(isolate, record->GetProcessId())) &&
      set(metrics, app_names::kGoneType,
          gin::StringToV8(
              isolate, content::GetProcessTypeNameInEnglish(record->kind()))) &&
      set(metrics, app_names::kMetricsCreationTime,
          number(created.is_null() ? 0
                                   : created.InMillisecondsFSinceUnixEpoch()));
  // Names are left out when empty and not set to an empty text. The browser's own entry, tracked
  // with two empty names, has neither property.
  if (ok && !record->service_name().empty()) {
    ok = set(metrics, app_names::kGoneServiceName,
             gin::StringToV8(isolate, record->service_name()));
  }
  if (ok && !record->display_name().empty()) {
    ok = set(metrics, app_names::kGoneName,
             gin::StringToV8(isolate, record->display_name()));
  }
  ProcessMemory memory = record->QueryMemory();
  v8::Local<v8::Object> memory_object = v8::Object::New(isolate);
  // Whole kilobytes, rounded down: 2047 bytes give 1.
  auto kilobytes = [&](uint64_t bytes) {
    return number(static_cast<double>(bytes >> 10));
  };
  // Queried once, so the level shown and the sandboxed flag derived from it cannot disagree.
  IntegrityLevel level = record->QueryIntegrityLevel();
  ok = ok &&
       set(memory_object, app_names::kMemoryWorkingSetSize,
           kilobytes(memory.working_set_size)) &&
       set(memory_object, app_names::kMemoryPeakWorkingSetSize,
           kilobytes(memory.peak_working_set_size)) &&
       set(memory_object, app_names::kMemoryPrivateBytes,
           kilobytes(memory.private_bytes)) &&
       set(metrics, app_names::kMetricsMemory, memory_object) &&
       set(metrics, app_names::kMetricsIntegrityLevel,
           ConvertIntegrityLevelToV8(isolate, level)) &&
       set(metrics, app_names::kMetricsSandboxed,
           v8::Boolean::New(isolate, IsLowIntegrityLevel(level)));
  // One property that cannot be set discards the whole object, and GetAppMetrics then gives up as
  // well.
  if (!ok) {
    return {};
  }
  return metrics;
}

// Opens `pid` for the record to duplicate; null for 0, a process not known.
HANDLE OpenForRecord(pid_t pid) {
  if (pid == 0) {
    return nullptr;
  }
  // GetCurrentProcess returns a pseudo handle that needs no closing. TrackProcess compares against
  // it for that reason before it closes what it got from here.
  if (static_cast<DWORD>(pid) == GetCurrentProcessId()) {
    return GetCurrentProcess();
  }
  // Null when the system refuses access; the process is then still tracked, with a record built
  // from a null handle. The handle is not inherited by child processes.
  return OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
}

}  // namespace

// Gin tells wrapped types apart by the address of this object, so there must be exactly one.
gin::WrapperInfo AppWrapper::kWrapperInfo;

// static
AppWrapper* AppWrapper::Get() {
  // Created on first use, and that first use must come after the lifecycle exists, because the
  // constructor relies on it.
  static AppWrapper* instance = new AppWrapper;
  return instance;
}

// Hooks the object into its sources of events. A missing browser client is tolerated, but the
// lifecycle is used without a null test and must be there. The child-process and GPU observers are
// added later, in MainLoopAboutToRun.
AppWrapper::AppWrapper() {
  if (AppBrowserClient* client = AppBrowserClient::Get()) {
    client->set_delegate(this);
  }
  AppLifecycle::Get()->AddObserver(this);
  AppLifecycle::Get()->SetAboutPanelShower(
      base::BindRepeating(&ShowAboutPanelBox));
  AppLifecycle::Get()->SetBadgeShower(base::BindRepeating(&ShowTaskbarBadge));
  // The browser process is entered by hand, as it is no child that a launch callback would report.
  // A fixed key stands in for the child id.
  TrackProcess(content::PROCESS_TYPE_BROWSER, kBrowserProcessKey,
               static_cast<pid_t>(GetCurrentProcessId()), {}, {});
}

AppWrapper::~AppWrapper() {
  AppBrowserClient* client = AppBrowserClient::Get();
  // Cleared only while it still points here, so a delegate that has replaced this object stays in
  // place.
  if (client && client->delegate() == this) {
    client->set_delegate(nullptr);
  }
  // The lifecycle may already be gone. If it is not, the two callbacks are taken out together with
  // the observer.
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->RemoveObserver(this);
    lifecycle->SetAboutPanelShower({});
    lifecycle->SetBadgeShower({});
  }
  if (content::GpuDataManager::Initialized()) {
    content::GpuDataManager::GetInstance()->RemoveObserver(this);
  }
  // The flag is set by MainLoopAboutToRun alone, so an object destroyed before the main loop ran
  // does not remove an observer it had not added.
  if (observing_child_processes_) {
    content::BrowserChildProcessObserver::Remove(this);
  }
  accessibility_mode_.reset();
  // Records are destroyed one by one from the highest child id down, an order that clearing the
  // vector would not promise.
  while (!processes_.empty()) {
    processes_.pop_back();
  }
  single_instance_lock_.reset();
}

gin::ObjectTemplateBuilder AppWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Passed for entries that need the AppWrapper the call was made on: the members, and free
  // functions such as SetProxy that take it as their first parameter. Functions bound without
  // these options do not see the receiver.
  const MethodBindingOptions options = {true, app_names::kTypeName};
  gin::ObjectTemplateBuilder builder =
      WrappedObjectBase::MakeTemplateBuilder(isolate)
          .SetMethod(app_names::kQuit, CreateMethodTemplate(isolate, &Quit))
          .SetMethod(app_names::kExit, CreateMethodTemplate(isolate, &Exit))
          .SetMethod(app_names::kFocus, CreateMethodTemplate(isolate, &Focus))
          .SetMethod(app_names::kGetVersion,
                     CreateMethodTemplate(isolate, &GetVersion))
          .SetMethod(app_names::kSetVersion,
                     CreateMethodTemplate(isolate, &SetVersion))
          .SetMethod(app_names::kGetName,
                     CreateMethodTemplate(isolate, &GetName))
          .SetMethod(app_names::kSetName,
                     CreateMethodTemplate(isolate, &SetName))
          .SetMethod(app_names::kIsReady,
                     CreateMethodTemplate(isolate, &IsReady))
          .SetMethod(app_names::kWhenReady,
                     CreateMethodTemplate(isolate, &WhenReady))
          .SetMethod(app_names::kSetAppUserModelId,
                     CreateMethodTemplate(isolate, &SetAppUserModelId))
          .SetMethod(
              app_names::kIsWindowsAbove11,
              CreateMethodTemplate(isolate, &AppLifecycle::IsOsVersionAbove11))
          .SetMethod(app_names::kSetBadgeCount,
                     CreateMethodTemplate(isolate, &SetBadgeCount))
          .SetMethod(app_names::kGetBadgeCount,
                     CreateMethodTemplate(isolate, &GetBadgeCount))
          .SetMethod(app_names::kSetAboutPanelOptions,
                     CreateMethodTemplate(isolate, &SetAboutPanelOptions))
          .SetMethod(app_names::kShowAboutPanel,
                     CreateMethodTemplate(isolate, &ShowAboutPanel))
          .SetMethod(app_names::kShowEmojiPanel,
                     CreateMethodTemplate(isolate, &ShowEmojiPanel))
          .SetMethod(app_names::kGetJumpListSettings,
                     CreateMethodTemplate(isolate, &GetJumpListSettings))
          .SetMethod(app_names::kSetJumpList,
                     CreateMethodTemplate(isolate, &SetJumpList))
          .SetProperty(app_names::kIsPackaged,
                       CreateMethodTemplate(isolate, &IsPackaged))
          .SetMethod(
              app_names::kSetAppPath,
              CreateMethodTemplate(isolate, &AppWrapper::SetAppPath, options))
          .SetMethod(
              app_names::kGetAppPath,
              CreateMethodTemplate(isolate, &AppWrapper::GetAppPath, options))
          .SetMethod(
              app_names::kSetPath,
              CreateMethodTemplate(isolate, &AppWrapper::SetPath, options))
          .SetMethod(
              app_names::kGetPath,
              CreateMethodTemplate(isolate, &AppWrapper::GetPath, options))
          .SetMethod(app_names::kSetAppLogsPath,
                     CreateMethodTemplate(isolate, &AppWrapper::SetAppLogsPath,
                                          options))
          .SetMethod(app_names::kSetActivityType,
                     CreateMethodTemplate(isolate, &SetActivityType))
          .SetMethod(app_names::kGetLocale,
                     CreateMethodTemplate(isolate, &GetLocale))
          .SetMethod(app_names::kGetSystemLocale,
                     CreateMethodTemplate(isolate, &AppWrapper::GetSystemLocale,
                                          options))
          .SetMethod(app_names::kGetLocaleCountryCode,
                     CreateMethodTemplate(isolate, &GetLocaleCountryCode))
          .SetMethod(app_names::kHasSingleInstanceLock,
                     CreateMethodTemplate(
                         isolate, &AppWrapper::HasSingleInstanceLock, options))
          .SetMethod(
              app_names::kRequestSingleInstanceLock,
              CreateMethodTemplate(
                  isolate, &AppWrapper::RequestSingleInstanceLock, options))
          .SetMethod(
              app_names::kReleaseSingleInstanceLock,
              CreateMethodTemplate(
                  isolate, &AppWrapper::ReleaseSingleInstanceLock, options))
          .SetMethod(
              app_names::kRelaunch,
              CreateMethodTemplate(isolate, &AppWrapper::Relaunch, options))
          .SetMethod(
              app_names::kIsAccessibilitySupportEnabled,
              CreateMethodTemplate(
                  isolate, &AppWrapper::IsAccessibilitySupportEnabled, options))
          .SetMethod(app_names::kGetAccessibilitySupportFeatures,
                     CreateMethodTemplate(
                         isolate, &AppWrapper::GetAccessibilitySupportFeatures,
                         options))
          .SetMethod(app_names::kSetAccessibilitySupportFeatures,
                     CreateMethodTemplate(
                         isolate, &AppWrapper::SetAccessibilitySupportFeatures,
                         options))
          .SetMethod(app_names::kSetAccessibilitySupportEnabled,
                     CreateMethodTemplate(
                         isolate, &AppWrapper::SetAccessibilitySupportEnabled,
                         options))
          .SetMethod(
              app_names::kDisableHardwareAcceleration,
              CreateMethodTemplate(
                  isolate, &AppWrapper::DisableHardwareAcceleration, options))
          .SetMethod(
              app_names::kIsHardwareAccelerationEnabled,
              CreateMethodTemplate(
                  isolate, &AppWrapper::IsHardwareAccelerationEnabled, options))
          .SetMethod(app_names::kDisableDomainBlockingFor3DAPIs,
                     CreateMethodTemplate(
                         isolate, &AppWrapper::DisableDomainBlockingFor3DAPIs,
                         options))
          .SetMethod(
              app_names::kGetFileIcon,
              CreateMethodTemplate(isolate, &AppWrapper::GetFileIcon, options))
          .SetMethod(app_names::kGetAppMetrics,
                     CreateMethodTemplate(isolate, &AppWrapper::GetAppMetrics,
                                          options))
          .SetMethod(app_names::kGetGpuFeatureStatus,
                     CreateMethodTemplate(isolate, &GetGpuFeatureStatus))
          .SetMethod(app_names::kGetGpuInfo,
                     CreateMethodTemplate(isolate, &GetGpuInfo))
          .SetProperty(
              app_names::kRunningUnderArm64Translation,
              CreateMethodTemplate(isolate, &IsRunningUnderArm64Translation))
          .SetProperty(app_names::kUserAgentFallback,
                       CreateMethodTemplate(isolate, &GetUserAgentFallback),
                       CreateMethodTemplate(isolate, &SetUserAgentFallback))
          .SetMethod(app_names::kConfigureHostResolver,
                     CreateMethodTemplate(isolate, &ConfigureHostResolver))
          .SetMethod(app_names::kEnableSandbox,
                     CreateMethodTemplate(isolate, &AppWrapper::EnableSandbox,
                                          options))
          .SetMethod(app_names::kSetProxy,
                     CreateMethodTemplate(isolate, &SetProxy, options))
          .SetMethod(app_names::kResolveProxy,
                     CreateMethodTemplate(isolate, &ResolveProxy, options));
  // Takes the builder by pointer, so what it adds ends up in the template returned here.
  AddShellIntegrationMethods(isolate, &builder);
  return builder;
}

const char* AppWrapper::GetTypeName() {
  return app_names::kTypeName;
}

v8::Local<v8::Promise> AppWrapper::GetFileIcon(const base::FilePath& path,
                                               gin::Arguments* args) {
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // The options are taken from the arguments right after the path, which the binding has already
  // consumed.
  const ui::IconManager::IconSize size = FileIconSizeFromOptions(args);
  BrowserMainState* main_parts = BrowserMainState::Get();
  if (!main_parts) {
    std::ignore = promise.RejectWithErrorText(app_names::kFileIconError);
    return result;
  }
  const base::FilePath normalized = path.NormalizePathSeparators();
  ui::IconManager* icons = main_parts->EnsureIconManager();
  // A cached icon settles the promise before this method returns; otherwise OnFileIconLoaded does
  // so later.
  if (const gfx::Image* cached =
          icons->LookupIconFromFilepath(normalized, size, kFileIconScale)) {
    ResolveWithIcon(std::move(promise), *cached);
    return result;
  }
  // Asks with the same normalized path, size and scale as the lookup above, so that a later call
  // for this file can find the icon in the cache.
  icons->LoadIcon(normalized, size, kFileIconScale,
                  base::BindOnce(&OnFileIconLoaded, std::move(promise)),
                  &icon_task_tracker_);
  return result;
}

// Adds a process to the table or refreshes the one known under this id. It serves the browser
// itself, renderers and other child processes alike, so their ids share one key space.
void AppWrapper::TrackProcess(int32_t kind,
                              int child_id,
                              pid_t pid,
                              std::string service_name,
                              std::string display_name) {
  HANDLE process = OpenForRecord(pid);
  auto record = std::make_unique<ProcessStatsRecord>(
      kind, process, std::move(service_name), std::move(display_name));
  // The record holds a duplicate, so the handle opened here must be closed or one would leak with
  // every launch. Null and the pseudo handle of this process are left alone.
  if (process && process != GetCurrentProcess()) {
    CloseHandle(process);
  }
  // Finds the place that keeps the table sorted by child id, on which the binary searches in
  // FindProcess and RemoveProcess depend. With ids 1, 4 and 9, id 6 goes in before 9.
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  // A known id has its record replaced, so a host that starts a new process under its old id does
  // not appear twice.
  if (entry != processes_.end() && entry->first == child_id) {
    entry->second = std::move(record);
    return;
  }
  processes_.emplace(entry, child_id, std::move(record));
}

// The table keeps ownership: the pointer dangles once the entry is replaced or removed, so callers
// should not store it.
const ProcessStatsRecord* AppWrapper::FindProcess(int child_id) const {
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  if (entry == processes_.end() || entry->first != child_id) {
    return nullptr;
  }
  return entry->second.get();
}

// The ids come out in ascending order, as the table is sorted by them.
std::vector<int> AppWrapper::TrackedProcessIds() const {
  std::vector<int> ids;
  for (const ProcessEntry& entry : processes_) {
    ids.push_back(entry.first);
  }
  return ids;
}

// An id that is not in the table is ignored, so the several callbacks that report the end of one
// process can all call this.
void AppWrapper::RemoveProcess(int child_id) {
  auto entry = std::lower_bound(
      processes_.begin(), processes_.end(), child_id,
      [](const ProcessEntry& item, int id) { return item.first < id; });
  if (entry != processes_.end() && entry->first == child_id) {
    processes_.erase(entry);
  }
}

// Renderers enter the table by this route and not by the child-process callbacks further down.
// Their host's id is the key, which DropRendererMetrics uses again to remove them.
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
  // Removed before the event goes out, so a listener that asks for the metrics no longer finds the
  // dead process.
  DropRendererMetrics(host);
  EmitChildProcessGone(content::PROCESS_TYPE_RENDERER, info, {}, {});
}

base::FilePath AppWrapper::AppPathValue() const {
  return app_path_;
}

// Sends one event and tells whether a listener prevented its default. When the wrapper or the
// event object cannot be made the answer is false, so the caller goes on with its default action.
// Script handles among `args` are made before the scope opened here, so a caller that passes any
// needs a handle scope of its own.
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
  // Read right after the listeners have run; a listener that calls preventDefault later, from
  // asynchronous code, has no effect on this answer.
  return event_object->IsDefaultPrevented();
}

void AppWrapper::OnCertificateError(
    content::WebContents* web_contents,
    int cert_error,
    const net::SSLInfo& ssl_info,
    const GURL& request_url,
    bool is_main_frame_request,
    bool /*strict_enforcement*/,
    content::CertificateErrorCallback callback) {
  // Reference-counted because two sides hold it: this method, for the default answer, and the
  // function given to the script, which may call it long after the event is over.
  auto decision =
      base::MakeRefCounted<CertificateErrorDecision>(std::move(callback));
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> decide =
      CreateCertificateErrorFunction(isolate, decision);
  const bool prevented = Emit(
      app_names::kCertificateErrorEvent, ContentsObject(isolate, web_contents),
      request_url.spec(), net::ErrorToString(cert_error),
      ConvertCertificateToV8(isolate, ssl_info.cert), decide,
      is_main_frame_request);
  // Refusing the certificate is the default. A listener that prevents it takes over the answer and
  // gives it through the function it received.
  if (!prevented) {
    decision->Decide(content::CertificateRequestResultType::DENY);
  }
}

void AppWrapper::SelectClientCertificate(
    content::BrowserContext* /*browser_context*/,
    int /*process_id*/,
    content::WebContents* web_contents,
    net::SSLCertRequestInfo* cert_request_info,
    net::ClientCertIdentityList identities,
    std::unique_ptr<content::ClientCertificateDelegate> delegate) {
  // Takes the delegate and the identities together, since the script's choice from the list may
  // come after this method has returned.
  auto request = base::MakeRefCounted<ClientCertificateRequest>(
      std::move(delegate), std::move(identities));
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> certificates = v8::Array::New(isolate);
  const net::ClientCertIdentityList& list = request->identities();
  // The array keeps the order of the identities, so an index means the same certificate on both
  // sides.
  for (size_t i = 0; i < list.size(); ++i) {
    if (certificates
            ->Set(context, static_cast<uint32_t>(i),
                  ConvertCertificateToV8(isolate,
                                         scoped_refptr<net::X509Certificate>(
                                             list[i]->certificate())))
            .IsNothing()) {
      return;
    }
  }
  v8::Local<v8::Function> select =
      CreateCertificateSelectionFunction(isolate, request);
  const bool prevented =
      Emit(app_names::kSelectClientCertificateEvent,
           ContentsObject(isolate, web_contents),
           cert_request_info ? cert_request_info->host_and_port : std::string(),
           certificates, select);
  // Without a listener that prevents the default, the connection goes on with no certificate; none
  // is picked on the user's behalf.
  if (!prevented) {
    request->ContinueWithoutCertificate();
  }
}

// Emits on the wrapper of the page that holds the frame, not on the application object. The result
// is false on every path, whether or not a listener was told.
bool AppWrapper::ForwardFrameRequest(content::RenderFrameHost* frame,
                                     const GURL& url,
                                     const std::string& frame_name,
                                     int32_t disposition,
                                     const std::string& features,
                                     const GURL& referrer) {
  content::WebContents* web_contents =
      content::WebContents::FromRenderFrameHost(frame);
  WebContentsWrapper* wrapper =
      web_contents ? WebContentsWrapper::FindFor(web_contents) : nullptr;
  if (!wrapper) {
    return false;
  }
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  const v8::Local<v8::Value> values[] = {
      gin::StringToV8(isolate, url.spec()),
      gin::StringToV8(isolate, frame_name),
      gin::ConvertToV8(isolate, disposition),
      gin::StringToV8(isolate, features),
      gin::StringToV8(isolate, referrer.spec()),
  };
  wrapper->EmitWithArgs(contents_names::kOpenWindowEvent, values);
  return false;
}

// Login requests of a page go to that page's wrapper; without a page the event is sent on the
// application object, with null in the page's place. An empty result means that the page has no
// wrapper, so no listener could be asked, which differs from false, where the default was not
// prevented.
std::optional<bool> AppWrapper::EmitLoginEvent(content::WebContents* contents,
                                               v8::Local<v8::Value> details,
                                               v8::Local<v8::Value> auth_info,
                                               v8::Local<v8::Value> answer) {
  if (contents) {
    WebContentsWrapper* page = WebContentsWrapper::FindFor(contents);
    if (!page) {
      return std::nullopt;
    }
    return page->EmitLoginEvent(details, auth_info, answer);
  }
  v8::Isolate* isolate = GetMainIsolate();
  return Emit(kLoginEvent, v8::Null(isolate), details, auth_info, answer);
}

void AppWrapper::EmitChildProcessGone(
    int32_t kind,
    const content::ChildProcessTerminationInfo& info,
    const std::string& service_name,
    const std::u16string& display_name) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
  // The event is sent only if the whole details object could be built. An empty display name is
  // left out and still counts as complete, while the service name is set even when empty.
  const bool complete =
      details.Set(app_names::kGoneType,
                  content::GetProcessTypeNameInEnglish(kind)) &&
      details.SetValue(app_names::kGoneReason,
                       ConvertTerminationStatusToV8(isolate, info.status)) &&
      details.Set(app_names::kGoneExitCode, info.exit_code) &&
      details.Set(app_names::kGoneServiceName, service_name) &&
      (display_name.empty() || details.Set(app_names::kGoneName, display_name));
  if (complete) {
    Emit(app_names::kChildProcessGoneEvent, details.GetHandle());
  }
}

// The flag is raised here but not cleared, so a veto from another observer survives. QuitImminent
// keeps the same rule.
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
  // A listener takes the decision over; without one the application quits.
  const bool listened = HasListeners(app_names::kWindowAllClosedEvent);
  // The listeners were counted beforehand because a one-time listener is gone after this call. The
  // result is not used: having a listener, not preventing the default, is what keeps the
  // application running.
  Emit(app_names::kWindowAllClosedEvent);
  if (!listened) {
    Lifecycle()->RequestQuit();
  }
}

// Asks the script object itself for its listener count, so listeners need not be tracked on this
// side. Without a wrapper there can be none.
bool AppWrapper::HasListeners(const char* event) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Value> count = CallJsMethodWithArgs(
      isolate, wrapper, kListenerCountMethodName, std::string(event));
  // A count that cannot be read leaves the decision to the script.
  return !count->IsNumber() || count.As<v8::Number>()->Value() > 0;
}

void AppWrapper::QuitStarted() {
  BrowserMainState* parts = BrowserMainState::Get();
  Emit(app_names::kQuitEvent, parts ? parts->QuitExitCode() : 0);
  // Given up after the quit event, so its listeners still run while this process holds the lock. A
  // script that has already released it makes this a no-op.
  ReleaseSingleInstanceLock();
}

void AppWrapper::LaunchStarting() {
  Emit(app_names::kWillFinishLaunchingEvent);
}

void AppWrapper::LaunchFinished(base::Value::Dict launch_info) {
  v8::Isolate* isolate = GetMainIsolate();
  // Needed although Emit opens its own scope, because the launch information becomes a script
  // handle before Emit is entered.
  v8::HandleScope handle_scope(isolate);
  Emit(app_names::kReadyEvent, DictToV8(isolate, launch_info));
}

// The event carries the state as read at this moment, so a change to features outside complete
// support may report the same value as before.
void AppWrapper::AccessibilityChanged() {
  Emit(app_names::kAccessibilitySupportChangedEvent,
       IsAccessibilitySupportEnabled());
}

void AppWrapper::MainLoopAboutToRun() {
  // Child processes launched before this are not in the table.
  if (observing_child_processes_) {
    return;
  }
  // Set before registering. The test above makes the body run once, and the destructor goes by the
  // same flag to know what to undo.
  observing_child_processes_ = true;
  content::BrowserChildProcessObserver::Add(this);
  content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
  gpu->AddObserver(this);
  // Switches asked for before the record existed take effect now.
  if (disable_hardware_acceleration_pending_) {
    gpu->DisableHardwareAcceleration();
  }
  if (disable_domain_blocking_pending_) {
    gpu->DisableDomainBlockingFor3DAPIs();
  }
  // Both are tested because a lock may have been released since the flag was set, leaving the flag
  // without an object.
  if (single_instance_lock_ && lock_watch_pending_) {
    single_instance_lock_->StartWatching();
    lock_watch_pending_ = false;
  }
}

void AppWrapper::OnGpuInfoUpdate() {
  Emit(app_names::kGpuInfoUpdateEvent);
}

// The metrics name becomes the record's service name and the other name its display name, in the
// same roles as in EmitChildProcessGone.
void AppWrapper::BrowserChildProcessLaunchedAndConnected(
    const content::ChildProcessData& data) {
  TrackProcess(data.process_type, data.id, data.pid, data.metrics_name,
               base::UTF16ToUTF8(data.name));
}

// An ordinary end: the entry goes without an event, unlike in the crash and kill callbacks below.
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

// Handled just like a crash; the script tells the two apart by the reason, which is taken from the
// status in `info`.
void AppWrapper::BrowserChildProcessKilled(
    const content::ChildProcessData& data,
    const content::ChildProcessTerminationInfo& info) {
  RemoveProcess(data.id);
  EmitChildProcessGone(data.process_type, info, data.metrics_name, data.name);
}

// Stored as given, without the check for an absolute path that SetPath makes.
void AppWrapper::SetAppPath(const base::FilePath& path) {
  app_path_ = path;
}

std::string AppWrapper::GetAppPath() {
  return app_path_.AsUTF8Unsafe();
}

void AppWrapper::SetPath(const std::string& name,
                         const base::FilePath& path,
                         gin::Arguments* args) {
  if (!path.IsAbsolute()) {
    ThrowErrorForArguments(args, app_names::kPathNotAbsoluteError);
    return;
  }
  std::optional<int32_t> key = LookupPathKey(name);
  // An unknown name and one with the key -1 fail alike, before the path service is asked. The
  // override is marked as absolute, as checked above, and the folder is not created.
  if (!key || *key < 0 ||
      !base::PathService::OverrideAndCreateIfNeeded(*key, path, true, false)) {
    ThrowErrorForArguments(args, app_names::kSetPathError);
  }
}

std::string AppWrapper::GetPath(const std::string& name, gin::Arguments* args) {
  std::optional<int32_t> key = LookupPathKey(name);
  base::FilePath path;
  // An unknown name, a name without a path here and a path the service cannot give all end in the
  // one error below, which quotes the name.
  if (key && *key >= 0 && base::PathService::Get(*key, &path)) {
    return path.AsUTF8Unsafe();
  }
  ThrowErrorForArguments(args, std::string(app_names::kGetPathErrorPrefix) +
                                   name + app_names::kGetPathErrorSuffix);
  return {};
}

void AppWrapper::SetAppLogsPath(gin::Arguments* args) {
  // Path overrides may touch the disk, which this thread is otherwise barred from; the permission
  // lasts until the method returns.
  base::ScopedAllowBlocking allow_blocking;
  base::FilePath path;
  // An argument that does not convert to a path is treated as if none was given, and the logs then
  // go under the user-data folder. If that folder is unknown, nothing changes.
  if (args->GetNext(&path)) {
    if (!path.IsAbsolute()) {
      ThrowErrorForArguments(args, app_names::kPathNotAbsoluteError);
      return;
    }
    base::PathService::OverrideAndCreateIfNeeded(kAppLogsDir, path, true,
                                                 false);
    return;
  }
  base::FilePath user_data;
  if (base::PathService::Get(content::DIR_USER_DATA, &user_data)) {
    base::PathService::OverrideAndCreateIfNeeded(
        kAppLogsDir, user_data.Append(kLogsDirName), true, false);
  }
}

std::string AppWrapper::GetSystemLocale(gin::Arguments* args) {
  if (!Lifecycle()->IsReady()) {
    ThrowErrorForArguments(args, app_names::kSystemLocaleBeforeReadyError);
    return {};
  }
  // The cast is unchecked and holds only as long as the global browser process object is an
  // AppBrowserProcess.
  return static_cast<AppBrowserProcess*>(g_browser_process)->GetSystemLocale();
}

// The pointer can stand for the lock because RequestSingleInstanceLock resets it on every failed
// attempt.
bool AppWrapper::HasSingleInstanceLock() {
  return single_instance_lock_ != nullptr;
}

// The error text names the limit.
static_assert(content::ProcessSingleton::kMaxAdditionalDataSize ==
              64 * 1024 * 1024);

// Three outcomes reach the script: true with the lock held, false when the lock went to another
// process, and an exception when the folder, the data or the lock itself failed. The data is
// checked before the lock is tried, so a bad argument is not sent to another instance.
bool AppWrapper::RequestSingleInstanceLock(gin::Arguments* args) {
  // Asking again while holding the lock succeeds at once, and the argument is not looked at.
  if (single_instance_lock_) {
    return true;
  }
  base::FilePath user_data;
  base::PathService::Get(content::DIR_USER_DATA, &user_data);
  std::string reason;
  {
    base::ScopedAllowBlocking allow_blocking;
    if (!MakeFolder(user_data, &reason)) {
      // An unusable folder is no sign of another instance: the script
      // learns why instead of quitting on a false answer.
      ThrowLockError(args->isolate(), user_data, reason);
      return false;
    }
  }
  std::vector<uint8_t> data;
  v8::Local<v8::Value> value;
  // Without an argument the data stays empty, which DeserializeValue on the receiving side turns
  // into null.
  if (args->GetNext(&value)) {
    std::optional<std::vector<uint8_t>> bytes =
        SerializeValue(args->isolate(), value);
    if (!bytes) {
      // The clone's error goes to the script, which holds no lock then.
      return false;
    }
    // The limit itself is allowed: 67108864 bytes pass and one more throws.
    if (bytes->size() > content::ProcessSingleton::kMaxAdditionalDataSize) {
      v8::Isolate* isolate = args->isolate();
      isolate->ThrowException(v8::Exception::RangeError(gin::StringToV8(
          isolate, app_names::kSingleInstanceDataTooLargeError)));
      return false;
    }
    data = std::move(*bytes);
  }
  // The callback gets a weak pointer, so a message that arrives after this object is gone meets
  // the null test in OnSecondInstance and not a dangling pointer.
  single_instance_lock_ = std::make_unique<content::ProcessSingleton>(
      AppLifecycle::GetAppName(), user_data, std::move(data),
      SandboxRequestedOn(*base::CommandLine::ForCurrentProcess()),
      base::BindRepeating(&AppWrapper::OnSecondInstance,
                          weak_factory_.GetWeakPtr()));
  const content::ProcessSingleton::NotifyResult result =
      single_instance_lock_->NotifyOtherProcessOrCreate();
  if (result == content::ProcessSingleton::LOCK_ERROR) {
    // The reason must be copied before the reset, which destroys the object that holds it.
    reason = single_instance_lock_->lock_error();
    single_instance_lock_.reset();
    ThrowLockError(args->isolate(), user_data, reason);
    return false;
  }
  // Any other answer means this process did not become the holder, so the object is dropped and
  // HasSingleInstanceLock says false.
  if (result != content::ProcessSingleton::PROCESS_NONE) {
    single_instance_lock_.reset();
    return false;
  }
  // Watching for other instances waits for the IO thread. A script that takes the lock before that
  // thread exists has the watch started by MainLoopAboutToRun.
  if (content::BrowserThread::IsThreadInitialized(content::BrowserThread::IO)) {
    single_instance_lock_->StartWatching();
  } else {
    lock_watch_pending_ = true;
  }
  return true;
}

// Without a lock this does nothing, so it can be called repeatedly. Cleanup has to run while the
// object still exists.
void AppWrapper::ReleaseSingleInstanceLock() {
  if (single_instance_lock_) {
    single_instance_lock_->Cleanup();
    single_instance_lock_.reset();
  }
}

// static
bool AppWrapper::OnSecondInstance(base::WeakPtr<AppWrapper> app,
                                  const std::vector<std::string>& argv,
                                  const base::FilePath& cwd,
                                  const std::vector<uint8_t>& data) {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // A process that is shutting down does not accept the message, so the caller is told false.
  if (!lifecycle || lifecycle->shutdown_begun()) {
    return false;
  }
  // The message counts as accepted even though no object is left to emit the event.
  if (!app) {
    return true;
  }
  // The posted call is bound to the weak pointer, so it is dropped if the object dies before the
  // task runs.
  if (lifecycle->IsReady()) {
    app->EmitSecondInstance(argv, cwd, data);
  } else {
    // Emitted once the ready event has gone out.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(&AppWrapper::EmitSecondInstance, app, argv, cwd, data));
  }
  return true;
}

void AppWrapper::EmitSecondInstance(const std::vector<std::string>& argv,
                                    const base::FilePath& cwd,
                                    const std::vector<uint8_t>& data) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  // The data is decoded here and not on arrival, so the resulting handle lives in the scope opened
  // above. Listeners get null for data that is empty or cannot be read.
  Emit(app_names::kSecondInstanceEvent, argv, cwd.AsUTF8Unsafe(),
       DeserializeValue(isolate, data));
}

bool AppWrapper::Relaunch(gin::Arguments* args) {
  // This process's own command line is the starting point, and it is what gets relaunched when the
  // options name neither a path nor arguments.
  std::vector<std::u16string> argv = ProcessArgvStore::Get();
  v8::Local<v8::Value> value;
  v8::Local<v8::Object> options;
  if (args->GetNext(&value) && value->IsObject()) {
    options = value.As<v8::Object>();
  }
  if (!options.IsEmpty()) {
    ScriptDictionary dict(args->isolate(), options);
    base::FilePath exec_path;
    std::vector<std::u16string> given;
    bool has_exec_path = dict.Get(app_names::kRelaunchExecPath, &exec_path);
    bool has_args = dict.Get(app_names::kRelaunchArgs, &given);
    // Either option replaces the whole command line. Arguments alone give this executable followed
    // by them; a path alone gives that path with none of the current arguments.
    if (has_exec_path || has_args) {
      // Covers an absent path as well as an empty one.
      if (exec_path.empty()) {
        base::PathService::Get(base::FILE_EXE, &exec_path);
      }
      argv = {base::UTF8ToUTF16(exec_path.value())};
      argv.insert(argv.end(), given.begin(), given.end());
    }
  }
  return RelaunchApp(argv);
}

bool AppWrapper::IsAccessibilitySupportEnabled() {
  // All four low bits must be set: a mode of 7 masks to 7 and fails, while 1039, which is 1024 +
  // 15, masks to 15 and passes.
  return (AccessibilityMode() & kCompleteAccessibility) ==
         kCompleteAccessibility;
}

std::vector<std::string> AppWrapper::GetAccessibilitySupportFeatures() {
  uint32_t mode = AccessibilityMode();
  std::vector<std::string> names;
  // Follows the table's order, not the order in which a script set the features. Bits without a
  // row, such as 1 << 5, are not reported.
  for (const AccessibilityFeature& feature : kAccessibilityFeatures) {
    if (mode & feature.bit) {
      names.push_back(feature.name);
    }
  }
  return names;
}

void AppWrapper::SetAccessibilitySupportFeatures(
    const std::vector<std::string>& names,
    gin::Arguments* args) {
  if (!Lifecycle()->IsReady()) {
    ThrowErrorForArguments(
        args, app_names::kSetAccessibilityFeaturesBeforeReadyError);
    return;
  }
  // Built completely before the current mode is touched, so an unknown name throws and leaves
  // everything as it was. A name given twice makes no difference.
  uint32_t mode = 0;
  for (const std::string& name : names) {
    const AccessibilityFeature* found = std::find_if(
        std::begin(kAccessibilityFeatures), std::end(kAccessibilityFeatures),
        [&name](const AccessibilityFeature& feature) {
          return name == feature.name;
        });
    if (found == std::end(kAccessibilityFeatures)) {
      ThrowErrorForArguments(
          args, app_names::kUnknownAccessibilityFeaturePrefix + name);
      return;
    }
    mode |= found->bit;
  }
  // The old mode is dropped first, so the new set replaces it and is not added to it. With an
  // empty list this object ends up asking for no features.
  accessibility_mode_.reset();
  if (!names.empty()) {
    accessibility_mode_ = content::BrowserAccessibilityState::GetInstance()
                              ->CreateScopedModeForProcess(mode);
  }
  Lifecycle()->NotifyAccessibilityChange();
}

void AppWrapper::SetAccessibilitySupportEnabled(bool enabled,
                                                gin::Arguments* args) {
  if (!Lifecycle()->IsReady()) {
    ThrowErrorForArguments(args,
                           app_names::kSetAccessibilityEnabledBeforeReadyError);
    return;
  }
  // Enabling leaves a mode that is already held as it is, including one made by
  // SetAccessibilitySupportFeatures. Observers are notified even when nothing changed.
  if (!enabled) {
    accessibility_mode_.reset();
  } else if (!accessibility_mode_) {
    accessibility_mode_ =
        content::BrowserAccessibilityState::GetInstance()
            ->CreateScopedModeForProcess(kCompleteAccessibility);
  }
  Lifecycle()->NotifyAccessibilityChange();
}

void AppWrapper::DisableHardwareAcceleration(gin::Arguments* args) {
  if (Lifecycle()->IsReady()) {
    ThrowErrorForArguments(
        args, app_names::kDisableHardwareAccelerationAfterReadyError);
    return;
  }
  // With a manager in place the request is applied at once; otherwise it is remembered for
  // MainLoopAboutToRun, and IsHardwareAccelerationEnabled answers from the flag meanwhile.
  if (content::GpuDataManager::Initialized()) {
    content::GpuDataManager::GetInstance()->DisableHardwareAcceleration();
    return;
  }
  disable_hardware_acceleration_pending_ = true;
  // A record made later, by whoever makes it, starts without acceleration.
  base::CommandLine::ForCurrentProcess()->AppendSwitch(::switches::kDisableGpu);
}

bool AppWrapper::IsHardwareAccelerationEnabled() {
  if (content::GpuDataManager::Initialized()) {
    return content::GpuDataManager::GetInstance()
        ->HardwareAccelerationEnabled();
  }
  // Without a manager the answer rests on what the script has asked for so far.
  return !disable_hardware_acceleration_pending_;
}

void AppWrapper::DisableDomainBlockingFor3DAPIs(gin::Arguments* args) {
  if (Lifecycle()->IsReady()) {
    ThrowErrorForArguments(args,
                           app_names::kDisableDomainBlockingAfterReadyError);
    return;
  }
  if (content::GpuDataManager::Initialized()) {
    content::GpuDataManager::GetInstance()->DisableDomainBlockingFor3DAPIs();
    return;
  }
  // No command-line switch is added here, so this flag alone carries the request to
  // MainLoopAboutToRun.
  disable_domain_blocking_pending_ = true;
}

void AppWrapper::EnableSandbox(gin::Arguments* args) {
  if (Lifecycle()->IsReady()) {
    ThrowErrorForArguments(args, app_names::kEnableSandboxAfterReadyError);
    return;
  }
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // The command line is rebuilt without the disabling switch. Arguments are compared as a whole,
  // and the remaining ones keep their order.
  if (command_line->HasSwitch(::switches::kNoSandbox)) {
    const std::string no_sandbox = std::string("--") + ::switches::kNoSandbox;
    base::CommandLine::StringVector argv;
    for (const std::string& arg : command_line->argv()) {
      if (arg != no_sandbox) {
        argv.push_back(arg);
      }
    }
    command_line->InitFromArgv(argv);
  }
  // SandboxRequestedOn looks for this switch first, so a lock requested after this call is created
  // with the sandbox counted as requested.
  command_line->AppendSwitch(switches::kEnableSandbox);
}

v8::Local<v8::Value> AppWrapper::GetAppMetrics(v8::Isolate* isolate) {
  // The handles of the many objects made per process are released with this scope; only the
  // finished array is carried out of it.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> result;
  for (ProcessEntry& entry : processes_) {
    v8::Local<v8::Object> metrics =
        ProcessMetricsToV8(isolate, context, entry.second.get());
    // Gives up on the whole list, as an exception may be pending and a shortened list would look
    // complete.
    if (metrics.IsEmpty()) {
      return {};
    }
    result.push_back(metrics);
  }
  return scope.Escape(v8::Array::New(isolate, result.data(), result.size()));
}

}  // namespace vireo
