#include "platform/base/debug/stack_trace.h"

#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace base::debug {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void WriteStderr(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

void DumpStackAndReraise(int signal_number) {
  WriteStderr("Received fatal signal; stack:\n");
  void* frames[64];
  int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  // The handler was installed with SA_RESETHAND: the signal now ends the
  // process as it would have without us.
  raise(signal_number);
}

}  // namespace

bool EnableInProcessStackDumping() {
  // Load the unwinder now; doing it inside a handler may allocate.
  void* warm_up[1];
  backtrace(warm_up, 1);
  struct sigaction action = {};
  action.sa_handler = DumpStackAndReraise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  bool ok = true;
  for (int signal_number : kSignals) {
    ok = sigaction(signal_number, &action, nullptr) == 0 && ok;
  }
  return ok;
}

}  // namespace base::debug
