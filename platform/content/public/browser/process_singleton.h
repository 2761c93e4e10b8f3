#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PROCESS_SINGLETON_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PROCESS_SINGLETON_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_checker.h"

namespace content {

// Makes one process the only instance for a user-data directory. The first
// instance holds an exclusive lock on a file in the directory and listens on
// a Unix socket beside it; a later instance finds the lock taken, sends its
// arguments, working directory and additional data over the socket and
// learns whether the first instance took them. The lock goes with the
// object, or with the process. Lives on the UI thread; a listener thread of
// its own accepts the other instances and hands each one to the UI thread.
class ProcessSingleton {
 public:
  enum NotifyResult {
    PROCESS_NONE = 0,      // This process is the first instance.
    PROCESS_NOTIFIED = 1,  // The first instance took the hand-over.
    PROFILE_IN_USE = 2,    // The first instance refused or did not answer.
    LOCK_ERROR = 3,        // The directory's lock could not be used.
  };

  // Runs on the UI thread with the other instance's arguments (UTF-8), its
  // working directory and its additional data; answers whether it was
  // handled.
  using NotificationCallback =
      base::RepeatingCallback<bool(const std::vector<std::string>& argv,
                                   const base::FilePath& cwd,
                                   const std::vector<uint8_t>& data)>;

  // The most additional data an instance hands over: 64 MiB.
  static constexpr size_t kMaxAdditionalDataSize = 64 * 1024 * 1024;

  // The lock file and the socket, inside the user-data directory.
  static constexpr char kLockFileName[] = "SingletonLock";
  static constexpr char kSocketFileName[] = "SingletonSocket";

  ProcessSingleton(const std::string& app_name,
                   const base::FilePath& user_data_dir,
                   std::vector<uint8_t> additional_data,
                   bool is_sandboxed,
                   NotificationCallback callback);
  ProcessSingleton(const ProcessSingleton&) = delete;
  ProcessSingleton& operator=(const ProcessSingleton&) = delete;
  // Releases the lock and stops listening.
  ~ProcessSingleton();

  // Takes the lock and starts listening, or, when another process holds it,
  // hands this process's arguments, working directory and additional data
  // over to it.
  NotifyResult NotifyOtherProcessOrCreate();
  // After LOCK_ERROR: what could not be used (the lock file or the socket
  // beside it) and the system's reason, as "<what>: <reason>".
  const std::string& lock_error() const { return lock_error_; }
  // The listener runs from the lock's creation on: nothing to start here.
  void StartWatching();
  // Nothing is left to clean before the lock goes.
  void Cleanup();

 private:
  class Listener;

  NotifyResult NotifyOtherProcess();
  bool Create();
  // Runs `callback_` for one hand-over on the UI thread and answers the
  // other instance on `fd`, which it closes.
  static void HandOver(base::WeakPtr<ProcessSingleton> singleton,
                       int fd,
                       std::vector<std::string> argv,
                       base::FilePath cwd,
                       std::vector<uint8_t> data);

  THREAD_CHECKER(thread_checker_);
  const base::FilePath user_data_dir_;
  const std::vector<uint8_t> additional_data_;
  NotificationCallback callback_;
  int lock_fd_ = -1;
  std::string lock_error_;
  std::unique_ptr<Listener> listener_;
  base::WeakPtrFactory<ProcessSingleton> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PROCESS_SINGLETON_H_
