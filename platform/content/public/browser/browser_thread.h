#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_THREAD_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_THREAD_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace content {

// The browser process's named threads. The UI thread is the main thread;
// the IO thread exists from after `PreCreateThreads` until after the main
// loop. Callable from any thread.
class BrowserThread {
 public:
  enum ID { UI, IO, ID_COUNT };

  BrowserThread() = delete;

  // True while the thread runs and takes tasks.
  static bool IsThreadInitialized(ID identifier);
  // True on the thread itself; false while it does not exist.
  static bool CurrentlyOn(ID identifier);
};

// Runners of the named threads: null while the thread does not exist. Posts
// fail once the thread has stopped.
scoped_refptr<base::SingleThreadTaskRunner> GetUIThreadTaskRunner();
scoped_refptr<base::SingleThreadTaskRunner> GetIOThreadTaskRunner();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_THREAD_H_
