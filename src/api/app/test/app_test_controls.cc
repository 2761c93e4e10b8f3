#include "src/api/app/test/app_test_controls.h"

#include <node.h>
#include <v8.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/browser_child_process_observer.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/eye_dropper.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/browser/tracing_controller.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/public/cpp/data_element.h"
#include "platform/network/public/mojom/data_pipe_getter.h"
#include "platform/ui/base/icon_manager.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/custom_destination_list.h"
#include "src/api/app/app_identity.h"
#include "src/api/app/app_wrapper.h"
#include "src/api/app/modules/auto_updater_module.h"
#include "src/api/app/test/certificate_question_controls.h"
#include "src/api/app/test/file_drag_controls.h"
#include "src/api/app/test/file_drop_controls.h"
#include "src/api/app/test/network_settings_test_controls.h"
#include "src/bridge/blob_pipe_holder.h"
#include "src/bridge/module_binding.h"
#include "src/common/app_crash_reporter_client.h"
#include "src/window/host_window.h"
#include "src/window/test/fake_host_window.h"
#include "src/window/window_registry.h"

namespace vireo {
namespace {

// `what` is "launched", "disconnected", "crashed" or "killed".
bool NotifyChildProcess(const std::string& what,
                        int32_t process_type,
                        int32_t id,
                        int32_t pid,
                        const std::string& metrics_name,
                        const std::string& name,
                        int32_t status,
                        int32_t exit_code) {
  if (status < 0 ||
      status > static_cast<int32_t>(content::TerminationStatus::kMaxValue)) {
    return false;
  }
  content::ChildProcessData data{process_type, id, pid, metrics_name,
                                 base::UTF8ToUTF16(name)};
  content::ChildProcessTerminationInfo info{
      static_cast<content::TerminationStatus>(status), exit_code};
  if (what == "launched") {
    content::NotifyChildProcessLaunchedAndConnected(data);
  } else if (what == "disconnected") {
    content::NotifyChildProcessHostDisconnected(data);
  } else if (what == "crashed") {
    content::NotifyChildProcessCrashed(data, info);
  } else if (what == "killed") {
    content::NotifyChildProcessKilled(data, info);
  } else {
    return false;
  }
  return true;
}

void NotifyGpuInfoUpdate() {
  content::GpuDataManager::GetInstance()->NotifyGpuInfoUpdate();
}

std::vector<int> TrackedProcessIds() {
  return AppWrapper::Get()->TrackedProcessIds();
}

// The process's explicit application user-model id; empty when none.
std::u16string GetExplicitAppUserModelId() {
  LPWSTR id = nullptr;
  std::u16string result;
  if (GetCurrentProcessExplicitAppUserModelID(&id) == S_OK && id) {
    result = id;
  }
  CoTaskMemFree(id);
  return result;
}

// Hardware acceleration on, 3D-API domain blocking on, record made.
std::vector<bool> GpuState() {
  if (!content::GpuDataManager::Initialized()) {
    return {false, false, false};
  }
  content::GpuDataManager* gpu = content::GpuDataManager::GetInstance();
  return {gpu->HardwareAccelerationEnabled(), gpu->domain_blocking_enabled(),
          true};
}

// The engine's command line of this process, normalised.
std::vector<std::string> CommandLineArgv() {
  return base::CommandLine::ForCurrentProcess()->argv();
}

// Worker targets a test made, besides those of running workers.
std::vector<scoped_refptr<content::DevToolsAgentHost>>& WorkerTargets() {
  static base::NoDestructor<
      std::vector<scoped_refptr<content::DevToolsAgentHost>>>
      targets;
  return *targets;
}

// A worker target of `type` ("shared_worker", "service_worker") at `url`;
// answers its id.
std::string AddWorkerTarget(const std::string& type, const std::string& url) {
  WorkerTargets().push_back(
      content::DevToolsAgentHost::CreateWorkerForTesting(type, GURL(url)));
  return WorkerTargets().back()->GetId();
}

// Whether the worker target `id` has a client attached.
bool IsWorkerTargetAttached(const std::string& id) {
  for (const scoped_refptr<content::DevToolsAgentHost>& target :
       WorkerTargets()) {
    if (target->GetId() == id) {
      return target->IsAttached();
    }
  }
  return false;
}

void ClearWorkerTargets() {
  WorkerTargets().clear();
}

// The URLs of every target of `type`, in the order they were made.
std::vector<std::string> TargetUrls(const std::string& type) {
  std::vector<std::string> urls;
  for (const scoped_refptr<content::DevToolsAgentHost>& target :
       content::DevToolsAgentHost::GetAll()) {
    if (target->GetType() == type) {
      urls.push_back(target->GetURL().spec());
    }
  }
  return urls;
}

// The user picks a colour: every live eye dropper reports it.
int PickEyeDropperColor(int red, int green, int blue, int alpha) {
  return content::EyeDropper::PickColorForTesting(
      static_cast<uint8_t>(red), static_cast<uint8_t>(green),
      static_cast<uint8_t>(blue), static_cast<uint8_t>(alpha));
}

void SetPlatformAccessibilityMode(uint32_t mode) {
  content::BrowserAccessibilityState::GetInstance()->SetPlatformModeForTesting(
      mode);
}

// The entries of the platform journal that start with `prefix`.
std::vector<std::string> JournalEntries(const std::string& prefix) {
  std::vector<std::string> entries;
  for (std::string& entry : base::PlatformJournal::EntriesForTesting()) {
    if (entry.rfind(prefix, 0) == 0) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

// What the crash reporter would send: the upload address, whether reports
// are uploaded, rate-limited and compressed, and the upload parameters as
// "name=value".
std::vector<std::string> CrashUploadSettings() {
  AppCrashReporterClient* client = AppCrashReporterClient::Get();
  std::vector<std::string> settings = {
      client->GetUploadUrl(), client->IsUploadEnabled() ? "upload" : "keep",
      client->IsRateLimited() ? "rate-limited" : "unlimited",
      client->ShouldCompressUploads() ? "compressed" : "plain"};
  std::map<std::string, std::string> parameters;
  client->BuildUploadParameters(&parameters);
  for (const auto& [name, value] : parameters) {
    settings.push_back(name + "=" + value);
  }
  return settings;
}

void SetTraceCategories(const std::vector<std::string>& categories) {
  content::TracingController::GetInstance()->SetCategoriesForTesting(
      std::set<std::string>(categories.begin(), categories.end()));
}

void RefuseNextTraceStop() {
  content::TracingController::GetInstance()->RefuseNextStopForTesting();
}

std::string LastTraceConfig() {
  return content::TracingController::GetInstance()->LastConfigForTesting();
}

// A window that closes in a later task when asked, as a native window does.
class TestWindow : public FakeHostWindow {
 public:
  void Close() override {
    if (closing_) {
      return;
    }
    closing_ = true;
    base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE,
                                                                  this);
  }

 private:
  bool closing_ = false;
};

void OpenTestWindows(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    new TestWindow;  // Deletes itself when closed.
  }
}

int32_t WindowCount() {
  return static_cast<int32_t>(
      WindowRegistry::GetInstance()->GetWindows().size());
}

// Makes the platform's updater report `what`: "error", "error-code",
// "checking", "found", "none" or "downloaded". False without a delegate.
bool ReportUpdate(const std::string& what) {
  AutoUpdaterDelegate* delegate = GetUpdaterDelegate();
  if (!delegate) {
    return false;
  }
  if (what == "error") {
    delegate->OnError("no network");
  } else if (what == "error-code") {
    delegate->OnErrorWithCode("bad signature", -7, "update.signature");
  } else if (what == "checking") {
    delegate->OnCheckStarted();
  } else if (what == "found") {
    delegate->OnUpdateFound();
  } else if (what == "none") {
    delegate->OnNoUpdate();
  } else if (what == "downloaded") {
    delegate->OnUpdateDownloaded("notes", "2.0.0",
                                 base::Time::FromTimeT(1700000000),
                                 "https://updates.example/2.0.0");
  } else {
    return false;
  }
  return true;
}

void FailNextShellCall(const std::string& call, double result) {
  JumpListShellForTesting::FailNextCall(
      call, static_cast<HRESULT>(static_cast<uint32_t>(result)));
}

// Each removed destination: a file item when `is_file`, else a link; an
// empty path stands for one that cannot be read.
void SetRemovedDestinations(const std::vector<std::u16string>& paths,
                            const std::vector<bool>& is_file) {
  std::vector<ShellObject> removed;
  for (size_t i = 0; i < paths.size() && i < is_file.size(); ++i) {
    ShellObject object;
    object.kind =
        is_file[i] ? ShellObject::Kind::kItem : ShellObject::Kind::kLink;
    object.path = paths[i];
    object.title = u"Removed";
    removed.push_back(object);
  }
  JumpListShellForTesting::SetRemovedDestinations(std::move(removed));
}

// The process's committed jump list, one line per category: its name, then
// each object as "separator", its title (a link) or its path (a file).
// None when the list was deleted or never committed.
std::vector<std::string> CommittedJumpList() {
  const auto& lists = JumpListShellForTesting::Lists();
  auto found = lists.find(GetProcessAppId());
  if (found == lists.end()) {
    return {};
  }
  std::vector<std::string> lines = {"list"};
  for (const JumpListCategory& category : found->second) {
    std::string line = category.name + ":";
    for (const ShellObject& object : category.objects) {
      line += " ";
      if (object.separator) {
        line += "separator";
      } else if (object.kind == ShellObject::Kind::kItem) {
        line += base::UTF16ToUTF8(object.path);
      } else {
        line += base::UTF16ToUTF8(object.title);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

void SetGpuAccess(bool allowed, const std::string& reason) {
  content::GpuDataManager::GetInstance()->SetGpuAccessForTesting(allowed,
                                                                 reason);
}

void SetAnswerCompleteGpuRequests(bool answer) {
  content::GpuDataManager::GetInstance()->SetAnswerCompleteRequestsForTesting(
      answer);
}

// The shell shows `path` with an icon of colour `color` (0xAARRGGBB).
void SetShellIcon(const std::string& path, double color) {
  ui::IconManager::SetShellIconForTesting(
      base::FilePath(path), static_cast<uint32_t>(static_cast<int64_t>(color)));
}

// A request body's getter that writes its chunks one task after another,
// so the reader finds the pipe empty between them, and reports `status`
// and `reported_size`. Lives for the process.
class ScriptedBodyGetter : public network::mojom::DataPipeGetter {
 public:
  ScriptedBodyGetter(std::vector<std::string> chunks,
                     int32_t status,
                     uint64_t reported_size)
      : chunks_(std::move(chunks)),
        status_(status),
        reported_size_(reported_size) {}

  mojo::PendingRemote<network::mojom::DataPipeGetter> NewRemote() {
    mojo::MessagePipe pipe;
    receivers_.Add(this, mojo::PendingReceiver<network::mojom::DataPipeGetter>(
                             std::move(pipe.handle1)));
    return mojo::PendingRemote<network::mojom::DataPipeGetter>(
        std::move(pipe.handle0));
  }

  void Read(mojo::ScopedDataPipeProducerHandle pipe,
            ReadCallback callback) override {
    std::move(callback).Run(status_, reported_size_);
    auto producer =
        std::make_shared<mojo::ScopedDataPipeProducerHandle>(std::move(pipe));
    for (const std::string& chunk : chunks_) {
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(
              [](std::shared_ptr<mojo::ScopedDataPipeProducerHandle> producer,
                 std::string chunk) {
                size_t size = chunk.size();
                std::ignore = producer->WriteData(chunk.data(), &size);
              },
              producer, chunk));
    }
    // The producer closes after its last chunk.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](std::shared_ptr<mojo::ScopedDataPipeProducerHandle> producer) {
              producer->reset();
            },
            producer));
  }

  void Clone(
      mojo::PendingReceiver<network::mojom::DataPipeGetter> receiver) override {
    receivers_.Add(this, std::move(receiver));
  }

 private:
  std::vector<std::string> chunks_;
  int32_t status_;
  uint64_t reported_size_;
  mojo::ReceiverSet<network::mojom::DataPipeGetter> receivers_;
};

// A data-pipe holder over a scripted body; `status` and `reported_size`
// are what its getter reports. Without chunks or getter (`with_getter`
// false) the element has nothing to clone.
v8::Local<v8::Object> MakePipeHolder(v8::Isolate* isolate,
                                     const std::vector<std::string>& chunks,
                                     int32_t status,
                                     double reported_size,
                                     bool with_getter) {
  mojo::PendingRemote<network::mojom::DataPipeGetter> remote;
  if (with_getter) {
    auto* getter = new ScriptedBodyGetter(
        chunks, status, static_cast<uint64_t>(reported_size));  // Leaked.
    remote = getter->NewRemote();
  }
  network::DataElement element(std::move(remote));
  return BlobPipeHolder::Create(isolate, element).first;
}

// The id of a holder object; empty for anything else.
std::string PipeHolderId(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  auto* holder = static_cast<BlobPipeHolder*>(
      UnwrapWrappedObject(isolate, value, &BlobPipeHolder::kWrapperInfo));
  return holder ? holder->id() : std::string();
}

// Whether a holder lives under `id`.
bool HasPipeHolder(v8::Isolate* isolate, const std::string& id) {
  return BlobPipeHolder::LookupById(isolate, id).second != nullptr;
}

// Reads the body of the holder under `id`; undefined when there is none.
v8::Local<v8::Value> ReadPipeHolder(v8::Isolate* isolate,
                                    const std::string& id) {
  BlobPipeHolder* holder = BlobPipeHolder::LookupById(isolate, id).second;
  if (!holder) {
    return v8::Undefined(isolate);
  }
  return BlobPipeHolder::ReadWhole(holder, isolate);
}

// Children launched from now on and the browser refuse each other's
// frames over `bytes`; 0 restores the limit.
void SetMaxFrameBytesForNewChildren(double bytes) {
  content::ChildProcessLauncher::SetMaxFrameBytesForTesting(
      static_cast<uint32_t>(bytes));
}

void FillTestControls(v8::Isolate* isolate,
                      v8::Local<v8::Context> /*context*/,
                      v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "notifyChildProcess", &NotifyChildProcess);
  SetExportMethod(isolate, exports, "notifyGpuInfoUpdate",
                  &NotifyGpuInfoUpdate);
  SetExportMethod(isolate, exports, "trackedProcessIds", &TrackedProcessIds);
  SetExportMethod(isolate, exports, "getExplicitAppUserModelId",
                  &GetExplicitAppUserModelId);
  SetExportMethod(isolate, exports, "gpuState", &GpuState);
  SetExportMethod(isolate, exports, "setGpuAccess", &SetGpuAccess);
  SetExportMethod(isolate, exports, "setAnswerCompleteGpuRequests",
                  &SetAnswerCompleteGpuRequests);
  SetExportMethod(isolate, exports, "journalEntries", &JournalEntries);
  AddNetworkSettingsTestControls(isolate, exports);
  SetExportMethod(isolate, exports, "crashUploadSettings",
                  &CrashUploadSettings);
  SetExportMethod(isolate, exports, "setTraceCategories", &SetTraceCategories);
  SetExportMethod(isolate, exports, "refuseNextTraceStop",
                  &RefuseNextTraceStop);
  SetExportMethod(isolate, exports, "lastTraceConfig", &LastTraceConfig);
  SetExportMethod(isolate, exports, "openTestWindows", &OpenTestWindows);
  SetExportMethod(isolate, exports, "windowCount", &WindowCount);
  SetExportMethod(isolate, exports, "reportUpdate", &ReportUpdate);
  SetExportMethod(isolate, exports, "failNextShellCall", &FailNextShellCall);
  SetExportMethod(isolate, exports, "setRemovedDestinations",
                  &SetRemovedDestinations);
  SetExportMethod(isolate, exports, "committedJumpList", &CommittedJumpList);
  SetExportMethod(isolate, exports, "commandLineArgv", &CommandLineArgv);
  SetExportMethod(isolate, exports, "setShellIcon", &SetShellIcon);
  SetExportMethod(isolate, exports, "makePipeHolder", &MakePipeHolder);
  SetExportMethod(isolate, exports, "pipeHolderId", &PipeHolderId);
  SetExportMethod(isolate, exports, "hasPipeHolder", &HasPipeHolder);
  SetExportMethod(isolate, exports, "readPipeHolder", &ReadPipeHolder);
  SetExportMethod(isolate, exports, "setPlatformAccessibilityMode",
                  &SetPlatformAccessibilityMode);
  SetExportMethod(isolate, exports, "pickEyeDropperColor",
                  &PickEyeDropperColor);
  SetExportMethod(isolate, exports, "addWorkerTarget", &AddWorkerTarget);
  SetExportMethod(isolate, exports, "isWorkerTargetAttached",
                  &IsWorkerTargetAttached);
  SetExportMethod(isolate, exports, "clearWorkerTargets", &ClearWorkerTargets);
  SetExportMethod(isolate, exports, "targetUrls", &TargetUrls);
  SetExportMethod(isolate, exports, "setMaxFrameBytesForNewChildren",
                  &SetMaxFrameBytesForNewChildren);
  AddCertificateQuestionControls(isolate, exports);
  AddFileDragControls(isolate, exports);
  AddFileDropControls(isolate, exports);
}

node::node_module g_test_controls =
    VIREO_MODULE_BINDING_RECORD("app_testing",
                                InitializeModuleBinding<&FillTestControls>);

}  // namespace

void RegisterAppTestControls() {
  RegisterModuleBinding(&g_test_controls);
}

}  // namespace vireo
