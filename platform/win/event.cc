/*
 * Builds named events on POSIX shared memory: the object's first 32-bit word is 0 until the event
 * is set and 1 afterwards, and waiters sleep on it through a futex. Creating an event enters its
 * descriptor in a process-wide map, which setting and waiting consult to tell events from other
 * descriptors. Each use maps the word and unmaps it when done. Forgetting an event drops the map
 * entry and unlinks the name.
 */
#include "platform/win/event.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/process.h"

namespace {

std::mutex& EventsLock() {
  static std::mutex lock;
  return lock;
}

// Open events by descriptor, with their shared-memory names.
std::map<int, std::string>& Events() {
  static std::map<int, std::string> events;
  return events;
}

// One name space per user, as the session's named objects are; the
// characters a shared-memory name cannot hold become dots.
std::string SharedMemoryName(const std::u16string& name) {
  // For user id 1000, the name a/b becomes /vireo-event.1000.a.b; the leading slash is added after
  // the replacement so that it survives.
  std::string text = base::UTF16ToUTF8(name);
  for (char& c : text) {
    if (c == '/' || c == '\\') {
      c = '.';
    }
  }
  return "/vireo-event." + std::to_string(getuid()) + "." + text;
}

bool IsEvent(int fd) {
  std::lock_guard<std::mutex> hold(EventsLock());
  return Events().count(fd) != 0;
}

// Runs `use` on the event's futex word; false when it cannot be mapped.
template <typename Use>
bool WithWord(int fd, Use use) {
  // The mapping must be shared: a private one would hide a store from the other processes and
  // leave their waiters asleep.
  void* memory = mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE,
                      MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    return false;
  }
  use(static_cast<uint32_t*>(memory));
  munmap(memory, sizeof(uint32_t));
  return true;
}

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

DWORD WaitForEvent(int fd, DWORD milliseconds) {
  DWORD result = WAIT_FAILED;
  bool mapped = WithWord(fd, [&](uint32_t* word) {
    std::atomic_ref<uint32_t> value(*word);
    const int64_t deadline = NowMs() + milliseconds;
    for (;;) {
      // The word is tested before the time, so a wait of 0 milliseconds on a set event still
      // succeeds, and on an unset one times out without sleeping.
      if (value.load() != 0) {
        result = WAIT_OBJECT_0;
        return;
      }
      timespec step;
      timespec* timeout = nullptr;
      if (milliseconds != INFINITE) {
        int64_t left = deadline - NowMs();
        if (left <= 0) {
          result = WAIT_TIMEOUT;
          return;
        }
        // The futex takes a relative timeout, so it is worked out afresh on each pass: 2500 ms
        // left gives 2 s and 500000000 ns.
        step = {static_cast<time_t>(left / 1000),
                static_cast<long>(left % 1000) * 1000000};
        timeout = &step;
      }
      // Shared between processes, so not a private futex.
      long woke = syscall(SYS_futex, word, FUTEX_WAIT, 0, timeout, nullptr, 0);
      // The kernel sleeps only while the word is still 0, so a set that lands after the load above
      // gives EAGAIN instead of a missed wake. That, a signal and a timeout all go round again to
      // reread the word and the clock; another error leaves WAIT_FAILED.
      if (woke < 0 && errno != EAGAIN && errno != EINTR && errno != ETIMEDOUT) {
        return;
      }
    }
  });
  return mapped ? result : WAIT_FAILED;
}

DWORD WaitForDescriptor(int fd, DWORD milliseconds) {
  const int64_t deadline = NowMs() + milliseconds;
  for (;;) {
    // A timeout of -1 makes poll block without limit; a deadline already passed gives 0, which
    // still checks the descriptor once.
    int timeout = -1;
    if (milliseconds != INFINITE) {
      int64_t left = deadline - NowMs();
      timeout =
          left > 0 ? static_cast<int>(std::min<int64_t>(left, INT_MAX)) : 0;
    }
    pollfd entry = {fd, POLLIN, 0};
    int ready = poll(&entry, 1, timeout);
    if (ready > 0) {
      // POLLNVAL means the descriptor is not open; other events, a hang-up included, count as
      // signalled.
      return (entry.revents & POLLNVAL) ? WAIT_FAILED : WAIT_OBJECT_0;
    }
    if (ready == 0) {
      return WAIT_TIMEOUT;
    }
    // After a signal the loop polls again for only the time left until the deadline.
    if (errno != EINTR) {
      return WAIT_FAILED;
    }
  }
}

}  // namespace

HANDLE CreateEventW(void* /*attributes*/,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name) {
  if (!manual_reset || !name || !*name) {
    return nullptr;
  }
  const std::string path = SharedMemoryName(name);
  int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return nullptr;
  }
  // Both sides may size it; a new object reads as zeros, not set.
  struct stat info;
  // Growing the object fills it with zeros, and one already large enough is left alone, so opening
  // an event that is set does not clear it.
  if (fstat(fd, &info) != 0 ||
      (info.st_size < static_cast<off_t>(sizeof(uint32_t)) &&
       ftruncate(fd, sizeof(uint32_t)) != 0)) {
    close(fd);
    shm_unlink(path.c_str());
    return nullptr;
  }
  if (fd == 0) {
    // Handle 0 would read as null.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    fd = moved;
    if (fd < 0) {
      return nullptr;
    }
  }
  {
    // The entry must be in the map before the SetEvent call below, which refuses descriptors it
    // does not find there.
    std::lock_guard<std::mutex> hold(EventsLock());
    Events()[fd] = path;
  }
  HANDLE event = win::HandleFromFd(fd);
  if (initial_state) {
    SetEvent(event);
  }
  return event;
}

BOOL SetEvent(HANDLE event) {
  int fd = win::FdFromHandle(event);
  if (fd < 0 || !IsEvent(fd)) {
    return FALSE;
  }
  return WithWord(fd,
                  [](uint32_t* word) {
                    // Store first, then wake: a woken waiter rereads the word and would go back to
                    // sleep if it still found 0.
                    std::atomic_ref<uint32_t>(*word).store(1);
                    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr,
                            nullptr, 0);
                  })
             ? TRUE
             : FALSE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  int fd = win::FdFromHandle(object);
  if (fd < 0) {
    return WAIT_FAILED;
  }
  return IsEvent(fd) ? WaitForEvent(fd, milliseconds)
                     : WaitForDescriptor(fd, milliseconds);
}

namespace win::internal {

bool ForgetEvent(int fd) {
  std::lock_guard<std::mutex> hold(EventsLock());
  auto found = Events().find(fd);
  if (found == Events().end()) {
    return false;
  }
  // Unlinking removes only the name; processes that already have the object open keep using it.
  shm_unlink(found->second.c_str());
  Events().erase(found);
  return true;
}

}  // namespace win::internal
