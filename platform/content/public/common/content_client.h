#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_

namespace content {

class ContentBrowserClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// The embedder's answers that every process consults early. The per-role
// clients are set on it by the start-up driver.
class ContentClient {
 public:
  ContentClient();
  virtual ~ContentClient();

  ContentBrowserClient* browser() { return browser_; }
  ContentGpuClient* gpu() { return gpu_; }
  ContentRendererClient* renderer() { return renderer_; }
  ContentUtilityClient* utility() { return utility_; }

 private:
  friend class ContentClientInitializer;

  ContentBrowserClient* browser_ = nullptr;    // Owned by the main delegate.
  ContentGpuClient* gpu_ = nullptr;            // Owned by the main delegate.
  ContentRendererClient* renderer_ = nullptr;  // Owned by the main delegate.
  ContentUtilityClient* utility_ = nullptr;    // Owned by the main delegate.
};

// The process-wide content client; null before start-up sets it.
void SetContentClient(ContentClient* client);
ContentClient* GetContentClient();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_
