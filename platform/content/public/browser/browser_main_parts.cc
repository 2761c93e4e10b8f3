/*
 * Gives the embedder's stages defaults that do nothing and let start-up go on, so a subclass
 * overrides just the stages it needs.
 */
#include "platform/content/public/browser/browser_main_parts.h"

#include "platform/base/run_loop.h"
#include "platform/content/public/app/stage_trace.h"

namespace content {

BrowserMainParts::BrowserMainParts() = default;
BrowserMainParts::~BrowserMainParts() = default;

// Zero lets start-up continue; an override returning 3 here would end it with exit code 3.
int BrowserMainParts::PreEarlyInitialization() {
  return 0;
}
void BrowserMainParts::PostEarlyInitialization() {}
void BrowserMainParts::ToolkitInitialized() {}
void BrowserMainParts::PreCreateMainMessageLoop() {}
int BrowserMainParts::PreCreateThreads() {
  return 0;
}
void BrowserMainParts::PostCreateThreads() {}
int BrowserMainParts::PreMainMessageLoopRun() {
  return 0;
}
// The caller's loop is left in place, so it still runs.
void BrowserMainParts::WillRunMainMessageLoop(
    std::unique_ptr<base::RunLoop>& /*run_loop*/) {}
void BrowserMainParts::PostMainMessageLoopRun() {}
void BrowserMainParts::PostDestroyThreads() {}

void StartIoThreadServices() {
  StageTrace::Record("IoThreadStartup");
}

}  // namespace content
