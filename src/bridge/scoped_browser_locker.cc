/*
 * Decides once, at construction, whether to lock; the optional's destructor releases whatever was
 * taken.
 */
#include "src/bridge/scoped_browser_locker.h"

#include "src/bridge/process_type_flags.h"

namespace vireo {

ScopedBrowserLocker::ScopedBrowserLocker(v8::Isolate* isolate) {
  if (InMainProcess()) {
    locker_.emplace(isolate);
  }
}

ScopedBrowserLocker::~ScopedBrowserLocker() = default;

}  // namespace vireo
