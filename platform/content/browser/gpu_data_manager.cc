/*
 * Keeps the process's single record of GPU state: whether acceleration and access are allowed, the
 * graphics info, and the observers of that info. The instance is made on the first GetInstance
 * call and reads the command line then. Updates reach observers from posted tasks, not from inside
 * the call that asked for them.
 */
#include "platform/content/public/browser/gpu_data_manager.h"

#include <atomic>
#include <string>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/common/content_switches.h"

namespace content {
namespace {

// Kept apart from the static in GetInstance so that Initialized can look for the instance without
// creating it.
std::atomic<GpuDataManager*> g_instance{nullptr};

}  // namespace

// static
GpuDataManager* GpuDataManager::GetInstance() {
  // Never destroyed, so posted tasks may hold it unretained.
  static GpuDataManager* instance = [] {
    auto* manager = new GpuDataManager;
    g_instance = manager;
    return manager;
  }();
  return instance;
}

// static
bool GpuDataManager::Initialized() {
  return g_instance.load() != nullptr;
}

// The switch is read once, here; a later change to the command line has no effect on the flag.
GpuDataManager::GpuDataManager()
    : hardware_acceleration_enabled_(
          !base::CommandLine::ForCurrentProcess()->HasSwitch(
              switches::kDisableGpu)) {}
GpuDataManager::~GpuDataManager() = default;

void GpuDataManager::AddObserver(GpuDataManagerObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.AddObserver(observer);
}

void GpuDataManager::RemoveObserver(GpuDataManagerObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.RemoveObserver(observer);
}

void GpuDataManager::NotifyGpuInfoUpdate() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Posting lets the caller finish first, so an observer added before the task runs is told as
  // well.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&GpuDataManager::TellObservers, base::Unretained(this)));
}

bool GpuDataManager::GpuAccessAllowed(std::string* reason) const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The reason is written only on refusal; when access is allowed the caller's string keeps what
  // it held.
  if (!gpu_access_allowed_ && reason) {
    *reason = gpu_access_denied_reason_;
  }
  return gpu_access_allowed_;
}

base::Value::Dict GpuDataManager::GetFeatureStatus() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // No GPU here: every feature runs in software, or not at all.
  const char* status =
      hardware_acceleration_enabled_ ? "enabled" : "disabled_software";
  base::Value::Dict features;
  features.Set("2d_canvas", status);
  features.Set("gpu_compositing", status);
  features.Set("rasterization", status);
  // WebGL reports a different word when acceleration is off: "disabled_off", while the other three
  // say "disabled_software".
  features.Set("webgl",
               hardware_acceleration_enabled_ ? "enabled" : "disabled_off");
  return features;
}

void GpuDataManager::RequestCompleteGpuInfoIfNeeded(uint32_t mask,
                                                    bool delayed) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Recorded before the early return, so unanswered requests show up too. The mask and the delay
  // go nowhere else: mask 3 with a delay is logged as "(3,delayed)" and is answered like any
  // other.
  base::PlatformJournal::Record(
      "content.GpuDataManager.RequestCompleteGpuInfoIfNeeded(" +
      std::to_string(mask) + "," + (delayed ? "delayed" : "now") + ")");
  if (!answer_complete_requests_) {
    return;
  }
  // The GPU process's answer comes later.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&GpuDataManager::CompleteGpuInfo, base::Unretained(this)));
}

void GpuDataManager::CompleteGpuInfo() {
  gpu::CollectBasicGraphicsInfo(&gpu_info_);
  // Set after the collector has run, so these strings stand whatever it filled in. Observers are
  // told last and find the info complete.
  gpu_info_.gl_vendor = "Vireo";
  gpu_info_.gl_renderer = "Software Rasterizer";
  gpu_info_.gl_version = "OpenGL ES 3.0 (software)";
  TellObservers();
}

#if defined(VIREO_TESTING)
void GpuDataManager::SetGpuAccessForTesting(bool allowed, std::string reason) {
  // The reason is stored even when access is allowed, but GpuAccessAllowed hands it out only on
  // refusal.
  gpu_access_allowed_ = allowed;
  gpu_access_denied_reason_ = std::move(reason);
}
#endif

bool GpuDataManager::IsGpuCompositingDisabled() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Either flag is enough: with compositing on but acceleration disabled, this still returns true.
  return !gpu_compositing_ || !hardware_acceleration_enabled_;
}

void GpuDataManager::DisableHardwareAcceleration() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Later GetFeatureStatus calls report the disabled words at once, but observers are not notified
  // from here.
  hardware_acceleration_enabled_ = false;
}

bool GpuDataManager::HardwareAccelerationEnabled() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return hardware_acceleration_enabled_;
}

void GpuDataManager::DisableDomainBlockingFor3DAPIs() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  domain_blocking_enabled_ = false;
}

void GpuDataManager::TellObservers() {
  // Calls the observers directly, in the current task.
  for (GpuDataManagerObserver& observer : observers_) {
    observer.OnGpuInfoUpdate();
  }
}

}  // namespace content
