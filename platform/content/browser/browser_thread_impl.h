#ifndef PLATFORM_CONTENT_BROWSER_BROWSER_THREAD_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_BROWSER_THREAD_IMPL_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/browser_thread.h"

namespace content {

// The start-up driver's registry of the named threads. A thread is known
// from `Register` until `Unregister`; the driver registers the UI thread
// before the first stage and the IO thread once it runs, and unregisters
// each before it goes.
class BrowserThreadImpl {
 public:
  BrowserThreadImpl() = delete;

  static void Register(BrowserThread::ID identifier,
                       scoped_refptr<base::SingleThreadTaskRunner> runner);
  static void Unregister(BrowserThread::ID identifier);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_BROWSER_THREAD_IMPL_H_
