#ifndef PLATFORM_BASE_AT_EXIT_H_
#define PLATFORM_BASE_AT_EXIT_H_

#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/synchronization/lock.h"

namespace base {

// Runs registered callbacks, last registered first, when it is destroyed:
// a stack object in main() gives process-lifetime objects an orderly end
// without static destructors. One at a time per process (tests may shadow
// one). Registering is thread-safe.
class AtExitManager {
 public:
  using AtExitCallbackType = void (*)(void*);

  AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;
  ~AtExitManager();

  // CHECKs that a manager exists.
  static void RegisterCallback(AtExitCallbackType func, void* param);
  static void RegisterTask(OnceClosure task);
  // Runs the callbacks now, including those they register.
  static void ProcessCallbacksNow();

 protected:
  // Stacks this manager over an existing one, for tests; the older one
  // comes back when this one is destroyed.
  explicit AtExitManager(bool shadow);

 private:
  Lock lock_;
  std::vector<OnceClosure> stack_;  // Guarded by `lock_`.
  bool processing_ = false;         // Guarded by `lock_`.
  AtExitManager* const next_manager_;
};

// An `AtExitManager` that may be made while another exists.
class ShadowingAtExitManager : public AtExitManager {
 public:
  ShadowingAtExitManager() : AtExitManager(true) {}
};

}  // namespace base

#endif  // PLATFORM_BASE_AT_EXIT_H_
