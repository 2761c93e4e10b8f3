#ifndef PLATFORM_CONTENT_PUBLIC_GPU_CONTENT_GPU_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_GPU_CONTENT_GPU_CLIENT_H_

namespace content {

// The embedder's hooks in the GPU process.
class ContentGpuClient {
 public:
  ContentGpuClient();
  virtual ~ContentGpuClient();

  // Called at the start of the GPU process's main function.
  virtual void PreSandboxStartup();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_GPU_CONTENT_GPU_CLIENT_H_
