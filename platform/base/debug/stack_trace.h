#ifndef PLATFORM_BASE_DEBUG_STACK_TRACE_H_
#define PLATFORM_BASE_DEBUG_STACK_TRACE_H_

namespace base::debug {

// Makes a crashing signal print the stack of the faulting thread to standard
// error before the process ends with that signal. False when the handlers
// could not be installed.
bool EnableInProcessStackDumping();

}  // namespace base::debug

#endif  // PLATFORM_BASE_DEBUG_STACK_TRACE_H_
