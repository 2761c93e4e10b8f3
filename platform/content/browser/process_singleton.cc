#include "platform/content/public/browser/process_singleton.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"

namespace content {
namespace {

// The hand-over message: the magic, the payload's length, then the payload:
// the argument count, each argument, the working directory and the data,
// each a 32-bit length followed by its bytes. The answer is one byte.
constexpr char kMagic[4] = {'V', 'S', 'I', '1'};
// The data at its largest, with room for the arguments and the directory.
constexpr uint32_t kMaxPayload =
    ProcessSingleton::kMaxAdditionalDataSize + 16 * 1024 * 1024;
constexpr uint32_t kMaxArguments = 4096;
constexpr char kAccepted = 'Y';
constexpr char kRefused = 'N';
// How long either side waits for the other.
constexpr int kTimeoutSeconds = 20;
// How long a later instance retries a lock holder that is not listening
// yet, in steps of 20 ms.
constexpr int kConnectAttempts = 100;

void AppendU32(std::string* out, uint32_t value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AppendBytes(std::string* out, std::string_view bytes) {
  AppendU32(out, static_cast<uint32_t>(bytes.size()));
  out->append(bytes);
}

// Reads the payload's fields front to back; every read fails past its end.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : rest_(payload) {}

  bool ReadU32(uint32_t* value) {
    if (rest_.size() < sizeof(*value)) {
      return false;
    }
    memcpy(value, rest_.data(), sizeof(*value));
    rest_.remove_prefix(sizeof(*value));
    return true;
  }

  bool ReadBytes(std::string* bytes) {
    uint32_t size = 0;
    if (!ReadU32(&size) || rest_.size() < size) {
      return false;
    }
    bytes->assign(rest_.data(), size);
    rest_.remove_prefix(size);
    return true;
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReadAll(int fd, char* buffer, size_t size) {
  while (size > 0) {
    ssize_t got = recv(fd, buffer, size, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    buffer += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void SetTimeouts(int fd) {
  timeval timeout = {kTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

// The socket's address. A directory too deep for a socket address is
// reached through its descriptor in /proc, kept open in `dir_fd`.
bool MakeAddress(const base::FilePath& dir, sockaddr_un* address, int* dir_fd) {
  memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  std::string path = dir.Append(ProcessSingleton::kSocketFileName).value();
  if (path.size() >= sizeof(address->sun_path)) {
    *dir_fd = open(dir.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (*dir_fd < 0) {
      return false;
    }
    path = "/proc/self/fd/" + std::to_string(*dir_fd) + "/" +
           ProcessSingleton::kSocketFileName;
  }
  memcpy(address->sun_path, path.data(), path.size());
  return true;
}

void SleepBriefly() {
  timespec step = {0, 20 * 1000 * 1000};
  nanosleep(&step, nullptr);
}

}  // namespace

// Accepts later instances on the listening socket and posts each complete
// hand-over to the UI thread, one connection at a time. Its thread ends when
// the socket is shut down; a connection it is still reading is cut then.
class ProcessSingleton::Listener {
 public:
  Listener(int listen_fd,
           scoped_refptr<base::SingleThreadTaskRunner> ui_task_runner,
           base::WeakPtr<ProcessSingleton> singleton)
      : listen_fd_(listen_fd),
        ui_task_runner_(std::move(ui_task_runner)),
        singleton_(std::move(singleton)),
        thread_([this] { Run(); }) {}

  ~Listener() {
    {
      // A client that is slow to send must not hold up the owner.
      std::lock_guard<std::mutex> guard(client_lock_);
      stopping_ = true;
      if (client_fd_ >= 0) {
        shutdown(client_fd_, SHUT_RDWR);
      }
    }
    shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    close(listen_fd_);
  }

 private:
  void Run() {
    while (true) {
      int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        return;
      }
      SetTimeouts(fd);
      {
        std::lock_guard<std::mutex> guard(client_lock_);
        if (stopping_) {
          close(fd);
          return;
        }
        client_fd_ = fd;
      }
      ReadHandOver(fd);
    }
  }

  // The connection is no longer read here: posted on, or closed.
  void DoneWithClient() {
    std::lock_guard<std::mutex> guard(client_lock_);
    client_fd_ = -1;
  }

  // Posts the hand-over on `fd`, or closes it when the message is bad.
  void ReadHandOver(int fd) {
    char header[sizeof(kMagic) + sizeof(uint32_t)];
    uint32_t size = 0;
    std::string payload;
    if (ReadAll(fd, header, sizeof(header)) &&
        memcmp(header, kMagic, sizeof(kMagic)) == 0) {
      memcpy(&size, header + sizeof(kMagic), sizeof(size));
      if (size <= kMaxPayload) {
        payload.resize(size);
        if (!ReadAll(fd, payload.data(), size)) {
          payload.clear();
          size = 0;
        }
      }
    }
    PayloadReader reader(payload);
    uint32_t count = 0;
    std::vector<std::string> argv;
    std::string cwd;
    std::string data;
    bool ok = size > 0 && reader.ReadU32(&count) && count <= kMaxArguments;
    for (uint32_t i = 0; ok && i < count; ++i) {
      ok = reader.ReadBytes(&argv.emplace_back());
    }
    ok = ok && reader.ReadBytes(&cwd) && reader.ReadBytes(&data) &&
         reader.AtEnd();
    DoneWithClient();
    if (!ok) {
      LOG(WARNING) << "Ignored a malformed single-instance hand-over";
      close(fd);
      return;
    }
    ui_task_runner_->PostTask(
        FROM_HERE,
        base::BindOnce(&ProcessSingleton::HandOver, singleton_, fd,
                       std::move(argv), base::FilePath(cwd),
                       std::vector<uint8_t>(data.begin(), data.end())));
  }

  const int listen_fd_;
  scoped_refptr<base::SingleThreadTaskRunner> ui_task_runner_;
  base::WeakPtr<ProcessSingleton> singleton_;
  std::mutex client_lock_;
  int client_fd_ = -1;     // Guarded by client_lock_.
  bool stopping_ = false;  // Guarded by client_lock_.
  std::thread thread_;
};

ProcessSingleton::ProcessSingleton(const std::string& /*app_name*/,
                                   const base::FilePath& user_data_dir,
                                   std::vector<uint8_t> additional_data,
                                   bool /*is_sandboxed*/,
                                   NotificationCallback callback)
    : user_data_dir_(user_data_dir),
      additional_data_(std::move(additional_data)),
      callback_(std::move(callback)) {}

ProcessSingleton::~ProcessSingleton() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (listener_) {
    listener_.reset();
    unlink(user_data_dir_.Append(kSocketFileName).value().c_str());
  }
  if (lock_fd_ >= 0) {
    close(lock_fd_);
  }
}

ProcessSingleton::NotifyResult ProcessSingleton::NotifyOtherProcessOrCreate() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (lock_fd_ >= 0) {
    return PROCESS_NONE;
  }
  lock_error_.clear();
  std::string lock_path = user_data_dir_.Append(kLockFileName).value();
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    lock_error_ = std::string(kLockFileName) + ": " + strerror(errno);
    return LOCK_ERROR;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      return NotifyOtherProcess();
    }
    lock_error_ = std::string(kLockFileName) + ": " + strerror(error);
    return LOCK_ERROR;
  }
  lock_fd_ = fd;
  if (!Create()) {
    close(lock_fd_);
    lock_fd_ = -1;
    return LOCK_ERROR;
  }
  return PROCESS_NONE;
}

bool ProcessSingleton::Create() {
  sockaddr_un address;
  int dir_fd = -1;
  bool ok = MakeAddress(user_data_dir_, &address, &dir_fd);
  int listen_fd = ok ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  if (listen_fd >= 0) {
    // A socket left by an instance that died holding the lock.
    unlink(address.sun_path);
    // Only this user may hand over to the instance.
    ok = bind(listen_fd, reinterpret_cast<sockaddr*>(&address),
              sizeof(address)) == 0 &&
         chmod(address.sun_path, 0600) == 0 && listen(listen_fd, 16) == 0;
  }
  const int error = errno;
  if (dir_fd >= 0) {
    close(dir_fd);
  }
  if (listen_fd < 0 || !ok) {
    lock_error_ = std::string(kSocketFileName) + ": " + strerror(error);
    if (listen_fd >= 0) {
      close(listen_fd);
    }
    return false;
  }
  listener_ = std::make_unique<Listener>(
      listen_fd, base::SingleThreadTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr());
  return true;
}

ProcessSingleton::NotifyResult ProcessSingleton::NotifyOtherProcess() {
  std::string payload;
  const base::CommandLine::StringVector& argv =
      base::CommandLine::ForCurrentProcess()->argv();
  AppendU32(&payload, static_cast<uint32_t>(argv.size()));
  for (const std::string& arg : argv) {
    AppendBytes(&payload, arg);
  }
  base::FilePath cwd;
  base::GetCurrentDirectory(&cwd);
  AppendBytes(&payload, cwd.value());
  AppendBytes(
      &payload,
      std::string_view(reinterpret_cast<const char*>(additional_data_.data()),
                       additional_data_.size()));
  if (payload.size() > kMaxPayload) {
    return PROFILE_IN_USE;
  }
  std::string message(kMagic, sizeof(kMagic));
  AppendU32(&message, static_cast<uint32_t>(payload.size()));
  message += payload;

  sockaddr_un address;
  int dir_fd = -1;
  if (!MakeAddress(user_data_dir_, &address, &dir_fd)) {
    lock_error_ = std::string(kSocketFileName) + ": " + strerror(errno);
    return LOCK_ERROR;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool connected = false;
  for (int attempt = 0; fd >= 0 && attempt < kConnectAttempts; ++attempt) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
        0) {
      connected = true;
      break;
    }
    // The holder may not be listening yet.
    SleepBriefly();
  }
  if (dir_fd >= 0) {
    close(dir_fd);
  }
  char answer = kRefused;
  if (connected) {
    SetTimeouts(fd);
    if (!WriteAll(fd, message) || !ReadAll(fd, &answer, 1)) {
      answer = kRefused;
    }
  }
  if (fd >= 0) {
    close(fd);
  }
  return answer == kAccepted ? PROCESS_NOTIFIED : PROFILE_IN_USE;
}

void ProcessSingleton::StartWatching() {}

void ProcessSingleton::Cleanup() {}

// static
void ProcessSingleton::HandOver(base::WeakPtr<ProcessSingleton> singleton,
                                int fd,
                                std::vector<std::string> argv,
                                base::FilePath cwd,
                                std::vector<uint8_t> data) {
  bool handled = singleton && singleton->callback_ &&
                 singleton->callback_.Run(argv, cwd, data);
  char answer = handled ? kAccepted : kRefused;
  WriteAll(fd, std::string_view(&answer, 1));
  close(fd);
}

}  // namespace content
