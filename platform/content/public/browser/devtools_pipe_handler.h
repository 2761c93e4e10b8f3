#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_PIPE_HANDLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_PIPE_HANDLER_H_

#include <memory>

#include "platform/base/functional/callback.h"

namespace content {

// The browser's end of the remote-debugging pipe: a client of the browser
// target whose messages come NUL-separated on descriptor 3 and go out the
// same way on descriptor 4. Made and destroyed on the UI thread.
class DevToolsPipeHandler {
 public:
  // Starts reading at once. `on_disconnect` runs once, on the handler's own
  // thread, when the client closes the pipe or descriptor 3 cannot be read;
  // not after the handler is destroyed.
  static std::unique_ptr<DevToolsPipeHandler> Start(
      base::OnceClosure on_disconnect);

  DevToolsPipeHandler(const DevToolsPipeHandler&) = delete;
  DevToolsPipeHandler& operator=(const DevToolsPipeHandler&) = delete;
  virtual ~DevToolsPipeHandler() = default;

 protected:
  DevToolsPipeHandler() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_PIPE_HANDLER_H_
