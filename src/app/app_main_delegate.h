#ifndef SRC_APP_APP_MAIN_DELEGATE_H_
#define SRC_APP_APP_MAIN_DELEGATE_H_

#include <memory>
#include <string>

#include "platform/content/public/app/content_main_delegate.h"

namespace content {
class ContentRendererClient;
}

namespace tracing {
class TracingSamplerProfiler;
}

namespace vireo {

class AppBrowserClient;
class AppContentClient;
class AppGpuClient;
class AppUtilityClient;

// The runtime's main delegate, one in every process that runs the engine.
// Lives on the entry's stack for the whole of the engine's main function,
// on the main thread. It owns the clients the engine asks it for.
class AppMainDelegate : public content::ContentMainDelegate {
 public:
  // The browser process's own V8 start-up snapshot file.
  static constexpr char kBrowserSnapshotFileName[] =
      "browser_v8_context_snapshot.bin";

  AppMainDelegate();
  AppMainDelegate(const AppMainDelegate&) = delete;
  AppMainDelegate& operator=(const AppMainDelegate&) = delete;
  ~AppMainDelegate() override;

  // content::ContentMainDelegate:
  std::optional<int> BasicStartupComplete() override;
  void PreSandboxStartup() override;
  void SandboxInitialized(const std::string& process_type) override;
  std::optional<int> PostEarlyInitialization(
      content::InvokedIn invoked_in) override;
  std::string_view GetBrowserV8SnapshotFilename() override;
  content::ContentClient* CreateContentClient() override;
  content::ContentBrowserClient* CreateContentBrowserClient() override;
  content::ContentGpuClient* CreateContentGpuClient() override;
  content::ContentRendererClient* CreateContentRendererClient() override;
  content::ContentUtilityClient* CreateContentUtilityClient() override;
  std::variant<int, content::MainFunctionParams> RunProcess(
      const std::string& process_type,
      content::MainFunctionParams main_function_params) override;
  bool ShouldCreateFeatureList(content::InvokedIn invoked_in) override;
  bool ShouldInitializeMojo(content::InvokedIn invoked_in) override;

 private:
  // Declared in creation order; destroyed in reverse, the profiler first
  // and the browser client last.
  std::unique_ptr<AppBrowserClient> browser_client_;
  std::unique_ptr<AppContentClient> content_client_;
  std::unique_ptr<AppGpuClient> gpu_client_;
  std::unique_ptr<content::ContentRendererClient> renderer_client_;
  std::unique_ptr<AppUtilityClient> utility_client_;
  std::unique_ptr<tracing::TracingSamplerProfiler> sampling_profiler_;
};

}  // namespace vireo

#endif  // SRC_APP_APP_MAIN_DELEGATE_H_
