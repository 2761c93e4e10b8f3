#include "platform/content/public/app/fork_server.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/logging.h"
#include "platform/content/common/fork_server_wire.h"

namespace content {
namespace {

// The descriptor a launched child finds its channel at.
constexpr int kChildChannelFd = 3;
constexpr int kSetUpFailedExitCode = 127;

// The bounds of the process's argument block, which `ps` and /proc show.
struct ArgumentBlock {
  char* start = nullptr;
  size_t size = 0;
};

ArgumentBlock FindArgumentBlock() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  // Fields follow the command name's closing parenthesis, the state (the
  // third field) first; the block's bounds are the 48th and 49th.
  size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return {};
  }
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  uintptr_t start = 0;
  uintptr_t end = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 48) {
      start = std::strtoull(field.c_str(), nullptr, 10);
    } else if (number == 49) {
      end = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  if (!start || end <= start) {
    return {};
  }
  return {reinterpret_cast<char*>(start), end - start};
}

// Shows the child's own arguments where the server's were, as far as they
// fit, so that tools tell a renderer from the server.
void ShowArguments(const ArgumentBlock& block,
                   const std::vector<std::string>& argv) {
  if (!block.start) {
    return;
  }
  size_t pos = 0;
  for (const std::string& arg : argv) {
    if (pos + arg.size() + 1 > block.size) {
      break;
    }
    memcpy(block.start + pos, arg.c_str(), arg.size() + 1);
    pos += arg.size() + 1;
  }
  memset(block.start + pos, 0, block.size - pos);
}

bool OnlyThread() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) {
    return false;
  }
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') {
      ++count;
    }
  }
  closedir(tasks);
  return count == 1;
}

bool ReadFully(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, data, size);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

void CloseAll(std::vector<int>* fds) {
  for (int fd : *fds) {
    close(fd);
  }
  fds->clear();
}

// Reads one request and its descriptors; false when the browser's end is
// gone or sent what no browser sends.
bool ReadRequest(int control, ForkRequest* request, std::vector<int>* fds) {
  ForkRequestHeader header;
  char control_bytes[CMSG_SPACE(sizeof(int) * kMaxForkDescriptors)];
  iovec part{&header, sizeof(header)};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control_bytes;
  message.msg_controllen = sizeof(control_bytes);
  ssize_t got;
  do {
    got = recvmsg(control, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
  } while (got < 0 && errno == EINTR);
  for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry;
       entry = CMSG_NXTHDR(&message, entry)) {
    if (entry->cmsg_level == SOL_SOCKET && entry->cmsg_type == SCM_RIGHTS) {
      size_t count = (entry->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      const int* received = reinterpret_cast<const int*>(CMSG_DATA(entry));
      fds->insert(fds->end(), received, received + count);
    }
  }
  if (got != static_cast<ssize_t>(sizeof(header)) ||
      (message.msg_flags & MSG_CTRUNC) ||
      header.payload_bytes > kMaxForkRequestBytes ||
      header.descriptors != fds->size()) {
    return false;
  }
  std::string bytes(header.payload_bytes, '\0');
  if (!ReadFully(control, bytes.data(), bytes.size())) {
    return false;
  }
  std::optional<ForkRequest> decoded = DecodeForkRequest(bytes);
  explicit_bzero(bytes.data(), bytes.size());
  if (!decoded || decoded->DescriptorCount() != fds->size()) {
    return false;
  }
  *request = std::move(*decoded);
  return true;
}

// Forgets a served request's texts, so that no later child finds them.
void Wipe(ForkRequest* request) {
  for (std::string* text : {&request->current_directory}) {
    explicit_bzero(text->data(), text->size());
  }
  for (std::vector<std::string>* texts :
       {&request->argv, &request->environment}) {
    for (std::string& text : *texts) {
      explicit_bzero(text.data(), text.size());
    }
    texts->clear();
  }
  request->current_directory.clear();
}

// In the new child: gives it the descriptors, directory and environment a
// launched child has. `keep` stays open as well.
bool SetUpChild(const ForkRequest& request,
                const std::vector<int>& fds,
                int keep) {
  size_t next = 0;
  // The received descriptors lie above the control socket, which the
  // channel replaces.
  if (dup2(fds[next++], kChildChannelFd) < 0) {
    return false;
  }
  if (request.has_stdout && dup2(fds[next++], STDOUT_FILENO) < 0) {
    return false;
  }
  if (request.has_stderr && dup2(fds[next++], STDERR_FILENO) < 0) {
    return false;
  }
  // Nothing of the server's stays open in a child.
  const unsigned first = kChildChannelFd + 1;
  if (keep >= static_cast<int>(first)) {
    if (keep > static_cast<int>(first)) {
      close_range(first, static_cast<unsigned>(keep) - 1, 0);
    }
    close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
  } else {
    close_range(first, ~0u, 0);
  }
  if (!request.current_directory.empty() &&
      chdir(request.current_directory.c_str()) != 0) {
    return false;
  }
  clearenv();
  for (const std::string& entry : request.environment) {
    // putenv keeps the text: the child's own copy, never freed.
    if (putenv(strdup(entry.c_str())) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> RunForkServer() {
  const int control = kForkServerControlFd;
  fcntl(control, F_SETFD, FD_CLOEXEC);
  if (!OnlyThread()) {
    LOG(ERROR) << "fork server: another thread runs; not serving";
    _exit(1);
  }
  const ArgumentBlock block = FindArgumentBlock();
  for (;;) {
    ForkRequest request;
    std::vector<int> fds;
    if (!ReadRequest(control, &request, &fds)) {
      CloseAll(&fds);
      _exit(0);
    }
    // The child is the browser's: the middle process ends at once, and the
    // browser, a subreaper, adopts the child before the middle one is
    // reaped here.
    int report[2];
    int32_t answer = -EAGAIN;
    if (pipe2(report, O_CLOEXEC) == 0) {
      pid_t middle = fork();
      if (middle == 0) {
        close(report[0]);
        int32_t result = 0;
        if (!SetUpChild(request, fds, report[1])) {
          result = -errno;
          if (result == 0) {
            result = -EINVAL;
          }
        } else {
          pid_t child = fork();
          if (child == 0) {
            close(report[1]);
            ShowArguments(block, request.argv);
            return request.argv;
          }
          result = child > 0 ? child : -errno;
        }
        WriteFully(report[1], reinterpret_cast<const char*>(&result),
                   sizeof(result));
        _exit(result > 0 ? 0 : kSetUpFailedExitCode);
      }
      close(report[1]);
      if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        if (!ReadFully(report[0], reinterpret_cast<char*>(&answer),
                       sizeof(answer))) {
          answer = -ECHILD;
        }
      } else {
        answer = -errno;
      }
      close(report[0]);
    }
    CloseAll(&fds);
    Wipe(&request);
    if (!WriteFully(control, reinterpret_cast<const char*>(&answer),
                    sizeof(answer))) {
      _exit(0);
    }
  }
}

}  // namespace content
