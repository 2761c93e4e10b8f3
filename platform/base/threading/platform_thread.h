#ifndef PLATFORM_BASE_THREADING_PLATFORM_THREAD_H_
#define PLATFORM_BASE_THREADING_PLATFORM_THREAD_H_

#include <sys/types.h>

#include <string>

#include "platform/base/time/time.h"

namespace base {

using PlatformThreadId = pid_t;
inline constexpr PlatformThreadId kInvalidThreadId = 0;

// Facts about the calling thread.
class PlatformThread {
 public:
  PlatformThread() = delete;

  // The kernel's id of the calling thread (as in /proc and debuggers).
  static PlatformThreadId CurrentId();
  // Names the calling thread for debuggers (the kernel keeps 15 characters)
  // and for `GetName`, which keeps all of it.
  static void SetName(const std::string& name);
  static const char* GetName();
  static void YieldCurrentThread();
  // Only for code that must pause for a span of time, never to wait for an
  // event: wait on the event itself.
  static void Sleep(TimeDelta duration);
};

}  // namespace base

#endif  // PLATFORM_BASE_THREADING_PLATFORM_THREAD_H_
