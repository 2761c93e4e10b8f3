#include "platform/content/public/browser/devtools_pipe_handler.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

namespace content {
namespace {

constexpr int kReadDescriptor = 3;

class PipeHandlerImpl : public DevToolsPipeHandler {
 public:
  explicit PipeHandlerImpl(base::OnceClosure on_disconnect)
      : read_fd_(fcntl(kReadDescriptor, F_DUPFD_CLOEXEC, 0)),
        stop_fd_(eventfd(0, EFD_CLOEXEC)),
        reader_(&PipeHandlerImpl::Read, this, std::move(on_disconnect)) {}

  ~PipeHandlerImpl() override {
    const uint64_t one = 1;
    if (stop_fd_ >= 0) {
      (void)!write(stop_fd_, &one, sizeof(one));
    }
    reader_.join();
    if (read_fd_ >= 0) {
      close(read_fd_);
    }
    if (stop_fd_ >= 0) {
      close(stop_fd_);
    }
  }

 private:
  // Drains the pipe until its end; a stop request ends the wait without
  // telling anyone.
  void Read(base::OnceClosure on_disconnect) {
    char buffer[4096];
    while (read_fd_ >= 0 && stop_fd_ >= 0) {
      pollfd fds[2] = {{read_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        break;
      }
      if (fds[1].revents) {
        return;
      }
      const ssize_t n = read(read_fd_, buffer, sizeof(buffer));
      if (n > 0 || (n < 0 && errno == EINTR)) {
        continue;
      }
      break;
    }
    std::move(on_disconnect).Run();
  }

  const int read_fd_;
  const int stop_fd_;
  std::thread reader_;  // Last: it uses the descriptors.
};

}  // namespace

// static
std::unique_ptr<DevToolsPipeHandler> DevToolsPipeHandler::Start(
    base::OnceClosure on_disconnect) {
  return std::make_unique<PipeHandlerImpl>(std::move(on_disconnect));
}

}  // namespace content
