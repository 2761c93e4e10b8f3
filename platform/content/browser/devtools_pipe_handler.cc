/*
 * Carries one browser-target client over two inherited descriptors, with each message ended by a
 * NUL. A reader thread polls for input, cuts it into messages and posts them to the UI thread,
 * where endpoint_ handles them; its replies go out through Write. End of input, a read error or an
 * oversized message runs the disconnect callback on the reader thread, so that callback must not
 * destroy this object there: the destructor joins that thread.
 */
#include "platform/content/public/browser/devtools_pipe_handler.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/browser/devtools_browser_endpoint.h"

namespace content {
namespace {

constexpr int kReadDescriptor = 3;
constexpr int kWriteDescriptor = 4;
// One message may be as large as a heap snapshot's command, not more.
constexpr size_t kMaxMessageBytes = size_t{256} << 20;

class PipeHandlerImpl : public DevToolsPipeHandler {
 public:
  // The duplicates are closed on exec, so programs started later do not inherit them, and the
  // destructor closes only these, not 3 and 4. A descriptor that could not be duplicated is -1.
  explicit PipeHandlerImpl(base::OnceClosure on_disconnect)
      : ui_runner_(base::SingleThreadTaskRunner::GetCurrentDefault()),
        read_fd_(fcntl(kReadDescriptor, F_DUPFD_CLOEXEC, 0)),
        write_fd_(fcntl(kWriteDescriptor, F_DUPFD_CLOEXEC, 0)),
        stop_fd_(eventfd(0, EFD_CLOEXEC)),
        endpoint_(base::BindRepeating(&PipeHandlerImpl::Write,
                                      base::Unretained(this))),
        weak_ui_(weak_factory_.GetWeakPtr()),
        reader_(&PipeHandlerImpl::Read, this, std::move(on_disconnect)) {}

  ~PipeHandlerImpl() override {
    const uint64_t one = 1;
    if (stop_fd_ >= 0) {
      (void)!write(stop_fd_, &one, sizeof(one));
    }
    // Comes before the descriptors are closed, or the reader could poll a number already given to
    // another file.
    reader_.join();
    for (int fd : {read_fd_, write_fd_, stop_fd_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

 private:
  // Splits what the client writes at each NUL; a stop request ends the
  // wait without telling anyone.
  void Read(base::OnceClosure on_disconnect) {
    char buffer[65536];
    std::string pending;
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
      // Read without a look at the first revents: a hangup may come without POLLIN, and read then
      // returns 0, which ends the loop.
      const ssize_t n = read(read_fd_, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      pending.append(buffer, static_cast<size_t>(n));
      size_t start = 0;
      // With A, NUL, B, NUL, C in `pending` this posts A and B, `start` goes 0, 2, 4, and C stays
      // for the next read.
      for (size_t end; (end = pending.find('\0', start)) != std::string::npos;
           start = end + 1) {
        ui_runner_->PostTask(
            FROM_HERE, base::BindOnce(&PipeHandlerImpl::Dispatch, weak_ui_,
                                      pending.substr(start, end - start)));
      }
      pending.erase(0, start);
      // Only an unfinished message is left to measure here.
      if (pending.size() > kMaxMessageBytes) {
        break;
      }
    }
    std::move(on_disconnect).Run();
  }

  void Dispatch(std::string message) { endpoint_.HandleMessage(message); }

  void Write(std::string message) {
    if (write_fd_ < 0) {
      return;
    }
    message.push_back('\0');
    size_t written = 0;
    while (written < message.size()) {
      const ssize_t n =
          write(write_fd_, message.data() + written, message.size() - written);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return;
      }
      written += static_cast<size_t>(n);
    }
  }

  const scoped_refptr<base::SingleThreadTaskRunner> ui_runner_;
  const int read_fd_;
  const int write_fd_;
  const int stop_fd_;
  DevToolsBrowserEndpoint endpoint_;
  base::WeakPtrFactory<PipeHandlerImpl> weak_factory_{this};
  base::WeakPtr<PipeHandlerImpl> weak_ui_;
  std::thread reader_;  // Last: it uses the descriptors.
};

}  // namespace

// static
std::unique_ptr<DevToolsPipeHandler> DevToolsPipeHandler::Start(
    base::OnceClosure on_disconnect) {
  return std::make_unique<PipeHandlerImpl>(std::move(on_disconnect));
}

}  // namespace content
