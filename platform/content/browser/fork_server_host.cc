/*
 * Starts one helper process and asks it over a Unix stream socket to fork children. Start makes
 * the socket pair and spawns the helper with one end; Launch then sends a header with the
 * descriptors attached, sends the encoded request, and blocks for a pid in reply. Stop closes the
 * socket and reaps the helper. The lock, the socket and the helper's pid are shared by all the
 * methods, and a broken exchange closes the socket so that later launches fail at once.
 */
#include "platform/content/browser/fork_server_host.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/content/public/app/fork_server.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"

extern char** environ;

namespace content {
namespace {

// Room in the server's argument block for a child's own arguments, which
// it shows there (a renderer's command line runs to a few hundred bytes).
constexpr size_t kArgumentRoom = 4096;

// Held by Launch through its whole exchange, so requests from two threads cannot mix on the stream
// and each answer belongs to the request just sent.
std::mutex g_lock;
int g_control = -1;
// Stays set when the socket is dropped after a failure, because Stop still has to reap the
// process.
pid_t g_server = -1;

// A stream socket may take only part of the data, so this loops until all is sent. MSG_NOSIGNAL
// turns a dead peer into an error return instead of a SIGPIPE that would end the browser.
bool WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t put = send(fd, data, size, MSG_NOSIGNAL);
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

// With the lock held: the server is no use any more.
void DropServerLocked() {
  if (g_control >= 0) {
    close(g_control);
    g_control = -1;
  }
}

}  // namespace

// static
bool ForkServerHost::Start() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_server > 0) {
    return true;
  }
  base::FilePath program;
  if (!base::PathService::Get(CHILD_PROCESS_EXE, &program)) {
    return false;
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    return false;
  }
  // Forked children must be the browser's own, to be waited for as
  // launched ones are.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  std::vector<std::string> args = {program.value(),
                                   std::string("--") + switches::kProcessType +
                                       "=" + switches::kForkServerProcess,
                                   std::string("--") + switches::kArgumentRoom +
                                       "=" + std::string(kArgumentRoom, '.')};
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn has
  // returned.
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not inherit close-on-exec, so the server keeps it under the agreed number
  // across the exec.
  posix_spawn_file_actions_adddup2(&actions, fds[1], kForkServerControlFd);
  pid_t pid = 0;
  int error = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(),
                          environ);
  posix_spawn_file_actions_destroy(&actions);
  // The browser must not keep the server's end: with a copy open here, the read in Launch would
  // never see end of file when the server dies.
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    LOG(ERROR) << "cannot start the fork server: " << strerror(error);
    return false;
  }
  g_control = fds[0];
  g_server = pid;
  return true;
}

// static
bool ForkServerHost::IsRunning() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_control >= 0;
}

// static
pid_t ForkServerHost::ServerPid() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_server;
}

// static
pid_t ForkServerHost::Launch(const ForkRequest& request,
                             int channel_fd,
                             int stdout_fd,
                             int stderr_fd) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_control < 0) {
    return -1;
  }
  std::string payload = EncodeForkRequest(request);
  // Checked before anything is sent, so an oversized request fails alone and leaves the stream
  // usable for the next one.
  if (payload.size() > kMaxForkRequestBytes) {
    return -1;
  }
  // The order is fixed: channel, stdout, stderr, with absent ones left out. A request with only
  // stderr sends two descriptors, stderr being the second.
  std::vector<int> fds = {channel_fd};
  if (request.has_stdout) {
    fds.push_back(stdout_fd);
  }
  if (request.has_stderr) {
    fds.push_back(stderr_fd);
  }
  ForkRequestHeader header;
  header.payload_bytes = static_cast<uint32_t>(payload.size());
  header.descriptors = static_cast<uint32_t>(fds.size());
  char control_bytes[CMSG_SPACE(sizeof(int) * kMaxForkDescriptors)] = {};
  iovec part{&header, sizeof(header)};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control_bytes;
  // The buffer has room for the largest set, but the length covers just the descriptors in use.
  message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
  cmsghdr* entry = CMSG_FIRSTHDR(&message);
  entry->cmsg_level = SOL_SOCKET;
  entry->cmsg_type = SCM_RIGHTS;
  entry->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
  memcpy(CMSG_DATA(entry), fds.data(), sizeof(int) * fds.size());
  ssize_t sent;
  do {
    sent = sendmsg(g_control, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A header sent in part counts as a lost server too, since the stream could no longer be read in
  // step.
  if (sent != static_cast<ssize_t>(sizeof(header)) ||
      !WriteFully(g_control, payload.data(), payload.size())) {
    LOG(ERROR) << "the fork server is gone; renderers are spawned";
    DropServerLocked();
    return -1;
  }
  // The answer is a raw 32-bit integer that may arrive in pieces. End of file before its last byte
  // means that the server went away.
  int32_t answer = 0;
  char* bytes = reinterpret_cast<char*>(&answer);
  size_t left = sizeof(answer);
  while (left > 0) {
    ssize_t got = read(g_control, bytes, left);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      LOG(ERROR) << "the fork server is gone; renderers are spawned";
      DropServerLocked();
      return -1;
    }
    bytes += got;
    left -= static_cast<size_t>(got);
  }
  // A failed fork comes back as a negated error number, so -11 is reported as error 11. The
  // exchange itself was complete, so the socket stays open for further requests.
  if (answer <= 0) {
    LOG(ERROR) << "the fork server could not fork: " << strerror(-answer);
    return -1;
  }
  return answer;
}

// static
void ForkServerHost::Stop() {
  std::lock_guard<std::mutex> guard(g_lock);
  // The socket has to close before the wait: the server exits on that close, and waiting first
  // would block forever.
  DropServerLocked();
  if (g_server > 0) {
    // It exits when its end of the socket closes.
    while (waitpid(g_server, nullptr, 0) < 0 && errno == EINTR) {
    }
    g_server = -1;
  }
}

}  // namespace content
