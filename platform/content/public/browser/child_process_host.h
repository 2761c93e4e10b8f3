#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_HOST_H_

namespace content {

// What every child process of the browser shares.
class ChildProcessHost {
 public:
  // The one source of child process ids (render process ids among them):
  // from 1 up, never reused; any thread.
  static int GenerateChildProcessUniqueId();

  ChildProcessHost() = delete;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_HOST_H_
