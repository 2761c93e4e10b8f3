#ifndef SRC_BRIDGE_SCOPED_BROWSER_LOCKER_H_
#define SRC_BRIDGE_SCOPED_BROWSER_LOCKER_H_

#include <v8-isolate.h>
#include <v8-locker.h>

#include <optional>

namespace vireo {

// Holds a `v8::Locker` on the isolate in the browser process, where native
// code calls held script functions; elsewhere it takes nothing. A stack
// object on the isolate's thread.
class ScopedBrowserLocker {
 public:
  explicit ScopedBrowserLocker(v8::Isolate* isolate);
  ScopedBrowserLocker(const ScopedBrowserLocker&) = delete;
  ScopedBrowserLocker& operator=(const ScopedBrowserLocker&) = delete;
  ~ScopedBrowserLocker();

  bool holds_lock() const { return locker_.has_value(); }

 private:
  std::optional<v8::Locker> locker_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_SCOPED_BROWSER_LOCKER_H_
