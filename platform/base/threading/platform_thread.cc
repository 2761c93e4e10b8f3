/*
 * Wraps the system's calls on the calling thread, keeping its full name and cached kernel id in
 * thread-local storage.
 */
#include "platform/base/threading/platform_thread.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace base {

namespace {

thread_local std::string g_thread_name;
thread_local PlatformThreadId g_thread_id = kInvalidThreadId;

}  // namespace

// static
PlatformThreadId PlatformThread::CurrentId() {
  // Cached: gettid is a system call and checkers ask often.
  if (g_thread_id == kInvalidThreadId) {
    g_thread_id = gettid();
  }
  return g_thread_id;
}

// static
void PlatformThread::SetName(const std::string& name) {
  g_thread_name = name;
  // A name over 15 characters would make this call fail rather than be shortened, hence the cut.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

// static
const char* PlatformThread::GetName() {
  // The pointer holds only until this thread's next `SetName` or its exit.
  return g_thread_name.c_str();
}

// static
void PlatformThread::YieldCurrentThread() {
  sched_yield();
}

// static
void PlatformThread::Sleep(TimeDelta duration) {
  if (!duration.is_positive()) {
    return;
  }
  int64_t us = duration.InMicroseconds();
  struct timespec ts = {};
  ts.tv_sec = static_cast<time_t>(us / (1000 * 1000));
  // For example, 1500000 us gives 1 s and 500000000 ns.
  ts.tv_nsec = static_cast<long>((us % (1000 * 1000)) * 1000);
  // An interrupted sleep writes the time left into `ts`, so the next round sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) == -1) {
  }
}

}  // namespace base
