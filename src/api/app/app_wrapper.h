#ifndef SRC_API_APP_APP_WRAPPER_H_
#define SRC_API_APP_APP_WRAPPER_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/cancelable_task_tracker.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_child_process_observer.h"
#include "platform/content/public/browser/gpu_data_manager_observer.h"
#include "platform/gin/wrapper_info.h"
#include "platform/win/windows_types.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/app_lifecycle_observer.h"

namespace content {
class ProcessSingleton;
class ScopedAccessibilityMode;
}  // namespace content

namespace gfx {
class Image;
}

namespace gin {
class Arguments;
}

namespace vireo {

class ProcessStatsRecord;

// The native object behind the application object of the main script, one
// per browser process, never destroyed before the process exits. It turns
// the notifications of the lifecycle, the browser client, the GPU record and
// the child processes into events on its script object, and keeps a record
// of every process of the application for its metrics. Lives on the UI
// thread.
class AppWrapper : public AppBrowserClientDelegate,
                   public WrappedObjectBase,
                   public AppLifecycleObserver,
                   public content::GpuDataManagerObserver,
                   public content::BrowserChildProcessObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The key of the browser process's own record.
  static constexpr int kBrowserProcessKey = -1;

  // The instance, made on first use; it observes the lifecycle, which must
  // exist by then.
  static AppWrapper* Get();

  AppWrapper(const AppWrapper&) = delete;
  AppWrapper& operator=(const AppWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // Records the process `pid` under `child_id`, replacing any record stored
  // under that id. A process that cannot be opened (or 0, not known) still
  // gets a record, whose figures read as zero.
  void TrackProcess(int32_t kind,
                    int child_id,
                    pid_t pid,
                    std::string service_name,
                    std::string display_name);
  // The record under `child_id`, or null.
  const ProcessStatsRecord* FindProcess(int child_id) const;
  // The keys of the process table, ascending.
  std::vector<int> TrackedProcessIds() const;

  // AppBrowserClientDelegate:
  void TrackRendererProcess(content::RenderProcessHost* host) override;
  void ReportRendererGone(
      content::RenderProcessHost* host,
      const content::ChildProcessTerminationInfo& info) override;
  base::FilePath AppPathValue() const override;
  // Emits the certificate-error event; unprevented, the load is denied.
  void OnCertificateError(content::WebContents* web_contents,
                          int cert_error,
                          const net::SSLInfo& ssl_info,
                          const GURL& request_url,
                          bool is_main_frame_request,
                          bool strict_enforcement,
                          content::CertificateErrorCallback callback) override;
  // Emits the client-certificate event; unprevented, the load goes on
  // without a certificate: no key signs for a server unless a listener
  // picked its identity.
  void SelectClientCertificate(
      content::BrowserContext* browser_context,
      int process_id,
      content::WebContents* web_contents,
      net::SSLCertRequestInfo* cert_request_info,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override;
  // Emits the page object's open-window event with the five values; false.
  bool ForwardFrameRequest(content::RenderFrameHost* frame,
                           const GURL& url,
                           const std::string& frame_name,
                           int32_t disposition,
                           const std::string& features,
                           const GURL& referrer) override;
  std::optional<bool> EmitLoginEvent(content::WebContents* contents,
                                     v8::Local<v8::Value> details,
                                     v8::Local<v8::Value> auth_info,
                                     v8::Local<v8::Value> answer) override;
  void DropRendererMetrics(content::RenderProcessHost* host);

  // AppLifecycleObserver:
  void BeforeQuitRequested(bool* prevent) override;
  void QuitImminent(bool* prevent) override;
  void LastWindowClosed() override;
  void QuitStarted() override;
  void LaunchStarting() override;
  void LaunchFinished(base::Value::Dict launch_info) override;
  void AccessibilityChanged() override;
  void MainLoopAboutToRun() override;

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

  // content::BrowserChildProcessObserver:
  void BrowserChildProcessLaunchedAndConnected(
      const content::ChildProcessData& data) override;
  void BrowserChildProcessHostDisconnected(
      const content::ChildProcessData& data) override;
  void BrowserChildProcessCrashed(
      const content::ChildProcessData& data,
      const content::ChildProcessTerminationInfo& info) override;
  void BrowserChildProcessKilled(
      const content::ChildProcessData& data,
      const content::ChildProcessTerminationInfo& info) override;

 private:
  using ProcessEntry = std::pair<int, std::unique_ptr<ProcessStatsRecord>>;

  AppWrapper();
  ~AppWrapper() override;

  // Emits `name` with a fresh event object and `args` on the script object;
  // returns whether a listener prevented it (false without a wrapper).
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);
  // Whether the script object has listeners of `event`: false without a
  // script object, true when the count cannot be read.
  bool HasListeners(const char* event);

  void RemoveProcess(int child_id);
  void EmitChildProcessGone(int32_t kind,
                            const content::ChildProcessTerminationInfo& info,
                            const std::string& service_name,
                            const std::u16string& display_name);

  void SetAppPath(const base::FilePath& path);
  std::string GetAppPath();

  // Paths and locales.
  void SetPath(const std::string& name,
               const base::FilePath& path,
               gin::Arguments* args);
  std::string GetPath(const std::string& name, gin::Arguments* args);
  void SetAppLogsPath(gin::Arguments* args);
  std::string GetSystemLocale(gin::Arguments* args);

  // The single-instance lock and relaunching.
  bool HasSingleInstanceLock();
  bool RequestSingleInstanceLock(gin::Arguments* args);
  void ReleaseSingleInstanceLock();
  // The lock's notice of another instance; true unless shutting down.
  static bool OnSecondInstance(base::WeakPtr<AppWrapper> app,
                               const std::vector<std::string>& argv,
                               const base::FilePath& cwd,
                               const std::vector<uint8_t>& data);
  void EmitSecondInstance(const std::vector<std::string>& argv,
                          const base::FilePath& cwd,
                          const std::vector<uint8_t>& data);
  bool Relaunch(gin::Arguments* args);

  // Accessibility.
  bool IsAccessibilitySupportEnabled();
  std::vector<std::string> GetAccessibilitySupportFeatures();
  void SetAccessibilitySupportFeatures(const std::vector<std::string>& names,
                                       gin::Arguments* args);
  void SetAccessibilitySupportEnabled(bool enabled, gin::Arguments* args);

  // The shell icon of a file as a native image: at once from the icon
  // manager's cache, else after a load that this object's tracker cancels
  // when the object goes (the promise then stays pending).
  v8::Local<v8::Promise> GetFileIcon(const base::FilePath& path,
                                     gin::Arguments* args);

  // One metrics object per tracked process, the browser's first.
  v8::Local<v8::Value> GetAppMetrics(v8::Isolate* isolate);

  // GPU and sandbox switches, before ready.
  void DisableHardwareAcceleration(gin::Arguments* args);
  bool IsHardwareAccelerationEnabled();
  void DisableDomainBlockingFor3DAPIs(gin::Arguments* args);
  void EnableSandbox(gin::Arguments* args);

  std::vector<ProcessEntry> processes_;  // Sorted by id, ids unique.
  base::FilePath app_path_;
  bool observing_child_processes_ = false;
  std::unique_ptr<content::ProcessSingleton> single_instance_lock_;
  bool lock_watch_pending_ = false;
  // The accessibility bits the application asked for; null when none.
  std::unique_ptr<content::ScopedAccessibilityMode> accessibility_mode_;
  // Switches asked for before the GPU record existed.
  bool disable_hardware_acceleration_pending_ = false;
  bool disable_domain_blocking_pending_ = false;
  base::CancelableTaskTracker icon_task_tracker_;
  base::WeakPtrFactory<AppWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_API_APP_APP_WRAPPER_H_
