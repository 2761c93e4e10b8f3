#ifndef PLATFORM_BASE_THREADING_THREAD_RESTRICTIONS_H_
#define PLATFORM_BASE_THREADING_THREAD_RESTRICTIONS_H_

namespace base {

// Marks a scope that may block on the file system. Nothing here enforces
// where blocking happens, so it only documents the intent at the call site.
class ScopedAllowBlocking {
 public:
  ScopedAllowBlocking() = default;
  ScopedAllowBlocking(const ScopedAllowBlocking&) = delete;
  ScopedAllowBlocking& operator=(const ScopedAllowBlocking&) = delete;
  // User-provided, so that a scope held only for its effect is not an
  // unused variable.
  ~ScopedAllowBlocking() {}
};

}  // namespace base

#endif  // PLATFORM_BASE_THREADING_THREAD_RESTRICTIONS_H_
