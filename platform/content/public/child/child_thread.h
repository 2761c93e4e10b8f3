#ifndef PLATFORM_CONTENT_PUBLIC_CHILD_CHILD_THREAD_H_
#define PLATFORM_CONTENT_PUBLIC_CHILD_CHILD_THREAD_H_

#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/associated.h"

namespace content {

// The main thread of a child process that a browser launched: the child's
// channel to the browser. Lives on the child's main thread, for as long as
// the child's main loop runs.
class ChildThread {
 public:
  // Null in a process the browser did not launch.
  static ChildThread* Get();

  explicit ChildThread(mojo::ScopedMessagePipeHandle channel_pipe);
  ChildThread(const ChildThread&) = delete;
  ChildThread& operator=(const ChildThread&) = delete;
  ~ChildThread();

  // The browser's side binds the child's associated interfaces and asks
  // for its other interfaces by name here.
  mojo::AssociatedInterfaceChannel* channel() { return &channel_; }

 private:
  mojo::AssociatedInterfaceChannel channel_;
};

// Connects to the browser through the channel switch, runs `started` and
// then the main loop until the browser's side goes, then `stopping` (may be
// null) while the channel still exists; returns the process's exit code
// (nonzero without a usable channel switch).
int RunChildMainLoop(base::OnceClosure started,
                     base::OnceClosure stopping = base::OnceClosure());

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_CHILD_CHILD_THREAD_H_
