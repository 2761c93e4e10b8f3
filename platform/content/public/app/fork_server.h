#ifndef PLATFORM_CONTENT_PUBLIC_APP_FORK_SERVER_H_
#define PLATFORM_CONTENT_PUBLIC_APP_FORK_SERVER_H_

#include <string>
#include <vector>

namespace content {

// The descriptor a fork server finds the browser's requests at.
inline constexpr int kForkServerControlFd = 3;

// Serves the browser's requests for renderer children on
// `kForkServerControlFd` until the browser's end closes; the server then
// exits without returning. In each child it forks, it returns that child's
// arguments, its descriptors, environment and directory already as a
// launched child's: the caller goes on as a child started with them.
//
// Call with no other thread in the process: a fork copies only the calling
// thread. The server refuses to serve otherwise.
std::vector<std::string> RunForkServer();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_APP_FORK_SERVER_H_
