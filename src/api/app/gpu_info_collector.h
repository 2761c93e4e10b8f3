#ifndef SRC_API_APP_GPU_INFO_COLLECTOR_H_
#define SRC_API_APP_GPU_INFO_COLLECTOR_H_

#include <vector>

#include "platform/base/values.h"
#include "platform/content/public/browser/gpu_data_manager_observer.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/pending_promise.h"

namespace content {
class GpuDataManager;
}

namespace gpu {
struct GPUInfo;
}

namespace vireo {

// The GPU information record as a dictionary: each field under its name,
// the adapter's fields in a dictionary of their own under "gpuDevice".
base::Value::Dict BuildGpuInfoDictionary(const gpu::GPUInfo& info);

// Answers the application's requests for GPU information: basic requests
// at once, complete ones with the next update of the GPU record. Made on
// first use; destroyed with the script environment, leaving waiting
// promises pending. Lives on the UI thread.
class GpuInfoCollector : public content::GpuDataManagerObserver,
                         public ExitCleanupRegistrant {
 public:
  static GpuInfoCollector* GetInstance();

  GpuInfoCollector(const GpuInfoCollector&) = delete;
  GpuInfoCollector& operator=(const GpuInfoCollector&) = delete;

  // Queues `promise` in a later task and asks for a complete collection.
  void RequestCompleteInfo(PendingPromise promise);
  // Collects the basic information and resolves `promise` before returning.
  void ResolveWithInfo(PendingPromise promise);

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

 private:
  GpuInfoCollector();
  ~GpuInfoCollector() override;

  void QueueCompleteRequest(PendingPromise promise);
  void ResolvePendingPromises();

  content::GpuDataManager* const gpu_data_manager_;
  std::vector<PendingPromise> pending_;  // In the order asked.
};

}  // namespace vireo

#endif  // SRC_API_APP_GPU_INFO_COLLECTOR_H_
