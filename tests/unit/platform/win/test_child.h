#ifndef TESTS_UNIT_PLATFORM_WIN_TEST_CHILD_H_
#define TESTS_UNIT_PLATFORM_WIN_TEST_CHILD_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace win {

// A forked child of the test that waits until told which code to exit
// with. It only reads and exits, which is safe after fork in a process with
// threads. A child still around at destruction is killed and reaped.
class TestChild {
 public:
  TestChild() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[1]);
      unsigned char code = 0;
      ssize_t got = read(fds[0], &code, 1);
      _exit(got == 1 ? code : 99);
    }
    close(fds[0]);
    command_fd_ = fds[1];
    if (pid_ > 0) {
      pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
  }
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;
  ~TestChild() {
    if (command_fd_ >= 0) {
      close(command_fd_);
    }
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) {
      close(pidfd_);
    }
  }

  bool started() const { return pid_ > 0 && pidfd_ >= 0; }
  pid_t pid() const { return pid_; }

  void Exit(unsigned char code) {
    ssize_t written = write(command_fd_, &code, 1);
    (void)written;
  }

  // Waits, up to a deadline that fails the caller, until the child has
  // ended, without reaping it.
  bool WaitForEnd() {
    pollfd entry = {pidfd_, POLLIN, 0};
    return poll(&entry, 1, 30'000) == 1;
  }

  // Returns the raw wait status.
  int Reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int command_fd_ = -1;
  bool reaped_ = false;
};

}  // namespace win

#endif  // TESTS_UNIT_PLATFORM_WIN_TEST_CHILD_H_
