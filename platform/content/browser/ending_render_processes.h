#ifndef PLATFORM_CONTENT_BROWSER_ENDING_RENDER_PROCESSES_H_
#define PLATFORM_CONTENT_BROWSER_ENDING_RENDER_PROCESSES_H_

#include <memory>

#include "platform/base/time/time.h"
#include "platform/content/public/browser/child_process_launcher.h"

namespace content {

// Renderer children whose browser side went. Each is let end by itself:
// its channel closed, it takes its frames down (their documents hear
// pagehide and unload) and exits. One that has not exited within
// `kUnloadTimeout` (a page that loops in its unload handler) is killed, so
// no page outlives its window for long. Lives on the UI thread.
class EndingRenderProcesses {
 public:
  static constexpr base::TimeDelta kUnloadTimeout = base::Milliseconds(1000);

  // Takes `launcher`, whose child's channel the caller has closed.
  static void Add(std::unique_ptr<ChildProcessLauncher> launcher);
  // At the browser's end: waits for the children still ending, each up to
  // the rest of its bound, and kills those still running.
  static void EndAll();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_ENDING_RENDER_PROCESSES_H_
