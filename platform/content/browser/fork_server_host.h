#ifndef PLATFORM_CONTENT_BROWSER_FORK_SERVER_HOST_H_
#define PLATFORM_CONTENT_BROWSER_FORK_SERVER_HOST_H_

#include <sys/types.h>

#include "platform/content/common/fork_server_wire.h"

namespace content {

// The browser's end of its renderer fork server: a child of the executable
// started before the browser's threads, which forks renderer children on
// request. Its children are the browser's own (it makes the browser their
// subreaper), so they are waited for and killed as launched ones are.
class ForkServerHost {
 public:
  // Starts the server; false (and the launcher spawns as before) when it
  // cannot start. Call before any other thread starts.
  static bool Start();
  static bool IsRunning();
  // The new child's pid, or -1 when the server cannot serve (the caller
  // spawns instead). Takes none of the descriptors: the server gets copies.
  static pid_t Launch(const ForkRequest& request,
                      int channel_fd,
                      int stdout_fd,
                      int stderr_fd);
  // Ends the server and waits for it.
  static void Stop();
  // The server's pid, or -1.
  static pid_t ServerPid();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_FORK_SERVER_HOST_H_
