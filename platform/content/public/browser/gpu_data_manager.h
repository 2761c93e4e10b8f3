#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_

#include "platform/base/observer_list.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/content/public/browser/gpu_data_manager_observer.h"

namespace content {

// The engine's record of the GPU. This build has no GPU: the record keeps
// the switches it was given and tells its observers when an update is
// announced. A process started with the disable-GPU switch has hardware
// acceleration off from the start. Process-wide; made on first use; lives
// on the UI thread.
class GpuDataManager {
 public:
  static GpuDataManager* GetInstance();
  // Whether `GetInstance` has made the manager yet.
  static bool Initialized();

  GpuDataManager(const GpuDataManager&) = delete;
  GpuDataManager& operator=(const GpuDataManager&) = delete;

  // `observer` is not owned and must be removed before it goes.
  void AddObserver(GpuDataManagerObserver* observer);
  void RemoveObserver(GpuDataManagerObserver* observer);

  // Tells every observer, in a task posted to the current thread, that the
  // GPU information changed.
  void NotifyGpuInfoUpdate();

  void DisableHardwareAcceleration();
  bool HardwareAccelerationEnabled() const;
  // Lets 3D APIs run again for a domain after a GPU reset it caused.
  void DisableDomainBlockingFor3DAPIs();
  bool domain_blocking_enabled() const { return domain_blocking_enabled_; }

 private:
  GpuDataManager();
  ~GpuDataManager();

  void TellObservers();

  THREAD_CHECKER(thread_checker_);
  base::ObserverList<GpuDataManagerObserver> observers_;
  bool hardware_acceleration_enabled_ = true;
  bool domain_blocking_enabled_ = true;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_
