#include "platform/content/public/browser/gpu_data_manager.h"

#include <atomic>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"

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

GpuDataManager::GpuDataManager() = default;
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

void GpuDataManager::TellObservers() {
  for (GpuDataManagerObserver& observer : observers_) {
    observer.OnGpuInfoUpdate();
  }
}

}  // namespace content
