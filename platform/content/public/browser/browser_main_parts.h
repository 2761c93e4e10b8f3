#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_MAIN_PARTS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_MAIN_PARTS_H_

#include <memory>

namespace base {
class RunLoop;
}

namespace content {

// The embedder's stages of the browser process, called on the UI thread in
// the order they are declared. A stage that returns an int ends start-up
// with that exit code when it is not 0.
class BrowserMainParts {
 public:
  BrowserMainParts();
  virtual ~BrowserMainParts();

  virtual int PreEarlyInitialization();
  virtual void PostEarlyInitialization();
  virtual void ToolkitInitialized();
  virtual void PreCreateMainMessageLoop();
  virtual int PreCreateThreads();
  virtual void PostCreateThreads();
  virtual int PreMainMessageLoopRun();
  // `run_loop` is the main loop about to run; the parts may keep its quit
  // closure. Setting it to null skips the loop.
  virtual void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop);
  virtual void PostMainMessageLoopRun();
  virtual void PostDestroyThreads();
};

// The engine's own start-up work on the IO thread, which the embedder posts
// there once the threads exist (it may run as the thread stops, when the
// process ends at once). This build's IO thread has no service to warm up:
// it records the stage ("IoThreadStartup").
void StartIoThreadServices();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_MAIN_PARTS_H_
