#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_

#include <cstdint>
#include <string>

#include "platform/base/observer_list.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/gpu_data_manager_observer.h"
#include "platform/content/public/gpu/gpu_info.h"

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

  // Whether the GPU may be used; when not, `reason` says why.
  bool GpuAccessAllowed(std::string* reason) const;
  // The state of each GPU feature: "enabled", or why it is not.
  base::Value::Dict GetFeatureStatus() const;
  // Asks the GPU process for the complete information (`mask` says which
  // extra kinds); observers hear of it when it has arrived.
  void RequestCompleteGpuInfoIfNeeded(uint32_t mask, bool delayed);
  const gpu::GPUInfo& GetGPUInfo() const { return gpu_info_; }

  // Whether frames are composited in software: always here, but for tests
  // that have the GPU-compositing control on.
  bool IsGpuCompositingDisabled() const;

  void DisableHardwareAcceleration();
  bool HardwareAccelerationEnabled() const;
  // Lets 3D APIs run again for a domain after a GPU reset it caused.
  void DisableDomainBlockingFor3DAPIs();
  bool domain_blocking_enabled() const { return domain_blocking_enabled_; }

#if defined(VIREO_TESTING)
  void SetGpuAccessForTesting(bool allowed, std::string reason);
  void SetGpuCompositingForTesting(bool enabled) {
    gpu_compositing_ = enabled;
  }
  // Whether complete requests are answered (they are by default).
  void SetAnswerCompleteRequestsForTesting(bool answer) {
    answer_complete_requests_ = answer;
  }
#endif

 private:
  GpuDataManager();
  ~GpuDataManager();

  void TellObservers();
  void CompleteGpuInfo();

  THREAD_CHECKER(thread_checker_);
  base::ObserverList<GpuDataManagerObserver> observers_;
  bool hardware_acceleration_enabled_ = true;
  bool gpu_access_allowed_ = true;
  std::string gpu_access_denied_reason_;
  bool answer_complete_requests_ = true;
  bool gpu_compositing_ = false;
  gpu::GPUInfo gpu_info_;
  bool domain_blocking_enabled_ = true;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_H_
