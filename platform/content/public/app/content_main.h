#ifndef PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_H_
#define PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_H_

#include "platform/win/windows_types.h"

namespace sandbox {
struct SandboxInterfaceInfo;
}

namespace content {

class ContentMainDelegate;

struct ContentMainParams {
  explicit ContentMainParams(ContentMainDelegate* d) : delegate(d) {}

  ContentMainDelegate* delegate;  // Not owned; outlives `ContentMain`.
  HINSTANCE instance = nullptr;
  sandbox::SandboxInterfaceInfo* sandbox_info = nullptr;  // Not owned.
};

// The engine's main function: runs the delegate's stages in the engine's
// order and the main of the process type named by the command line's
// process-type switch, and returns the process's exit code.
//
// Every process: `BasicStartupComplete`, `CreateContentClient`,
// `PreSandboxStartup`, `SandboxInitialized`. Then a child process:
// `RunProcess`, and when the delegate hands the parameters back, the
// engine's own main for the renderer, utility and GPU types (each creating
// its client through the delegate); any other type fails with exit code 1.
// The browser process: `ShouldCreateFeatureList`, `ShouldInitializeMojo`,
// `PostEarlyInitialization`, `CreateContentBrowserClient`, then the browser
// main parts' stages around the main run loop. `ProcessExiting` comes last.
int ContentMain(ContentMainParams params);

// Sets the browser's main-loop result code, which `ContentMain` returns.
void SetBrowserMainLoopResultCode(int code);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_APP_CONTENT_MAIN_H_
