#ifndef PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_DELEGATE_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/content/public/common/main_function_params.h"

namespace content {

class ContentBrowserClient;
class ContentClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// Whether the engine's main function runs a browser or a child process.
struct InvokedInBrowserProcess {};
struct InvokedInChildProcess {};
using InvokedIn = std::variant<InvokedInBrowserProcess, InvokedInChildProcess>;

// The embedder's stages of `ContentMain`, called on the main thread in the
// engine's order (see content_main.h). Every stage has a do-nothing
// default; the factories return null, and the engine then goes without.
class ContentMainDelegate {
 public:
  ContentMainDelegate();
  virtual ~ContentMainDelegate();

  // A value ends the process with that exit code.
  virtual std::optional<int> BasicStartupComplete();
  virtual void PreSandboxStartup();
  virtual void SandboxInitialized(const std::string& process_type);
  // An int is the exit code of a process type the embedder ran itself; the
  // parameters handed back let the engine run its own main for the type.
  virtual std::variant<int, MainFunctionParams> RunProcess(
      const std::string& process_type,
      MainFunctionParams main_function_params);
  virtual void ProcessExiting(const std::string& process_type);
  virtual bool ShouldCreateFeatureList(InvokedIn invoked_in);
  virtual bool ShouldInitializeMojo(InvokedIn invoked_in);
  // A value ends the process with that exit code.
  virtual std::optional<int> PostEarlyInitialization(InvokedIn invoked_in);
  // The browser process's own V8 start-up snapshot file; empty for the
  // engine's default.
  virtual std::string_view GetBrowserV8SnapshotFilename();

  virtual ContentClient* CreateContentClient();
  virtual ContentBrowserClient* CreateContentBrowserClient();
  virtual ContentGpuClient* CreateContentGpuClient();
  virtual ContentRendererClient* CreateContentRendererClient();
  virtual ContentUtilityClient* CreateContentUtilityClient();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_DELEGATE_H_
