#ifndef SRC_APP_APP_GPU_CLIENT_H_
#define SRC_APP_APP_GPU_CLIENT_H_

#include "platform/content/public/gpu/content_gpu_client.h"

namespace vireo {

// The runtime's GPU client. Owned by the main delegate of a GPU process;
// lives on its main thread.
class AppGpuClient : public content::ContentGpuClient {
 public:
  AppGpuClient();
  ~AppGpuClient() override;

  // With the system-crash-dialog variable set, lets the system show its
  // crash dialog for the GPU process.
  void PreSandboxStartup() override;
};

}  // namespace vireo

#endif  // SRC_APP_APP_GPU_CLIENT_H_
