#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_OBSERVER_H_

#include "platform/base/observer_list_types.h"

namespace content {

// Told when what the engine knows of the GPU changes. Lives on the UI
// thread.
class GpuDataManagerObserver : public base::CheckedObserver {
 public:
  virtual void OnGpuInfoUpdate() {}

 protected:
  ~GpuDataManagerObserver() override = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GPU_DATA_MANAGER_OBSERVER_H_
