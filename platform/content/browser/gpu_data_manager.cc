#include "platform/content/public/browser/gpu_data_manager.h"

#include <atomic>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/common/content_switches.h"

namespace content {
namespace {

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
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&GpuDataManager::TellObservers, base::Unretained(this)));
}

void GpuDataManager::DisableHardwareAcceleration() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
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
  for (GpuDataManagerObserver& observer : observers_) {
    observer.OnGpuInfoUpdate();
  }
}

}  // namespace content
