#ifndef PLATFORM_BASE_OBSERVER_LIST_TYPES_H_
#define PLATFORM_BASE_OBSERVER_LIST_TYPES_H_

#include <memory>

namespace base {

template <class ObserverType, bool check_empty>
class ObserverList;

// Base of observer interfaces kept in an `ObserverList`. Lists hold it
// through a weak token as well, which its destruction expires, so a list
// skips an observer destroyed while listed.
class CheckedObserver {
 public:
  CheckedObserver() = default;
  CheckedObserver(const CheckedObserver&) = delete;
  CheckedObserver& operator=(const CheckedObserver&) = delete;

 protected:
  virtual ~CheckedObserver() = default;

 private:
  template <class ObserverType, bool check_empty>
  friend class ObserverList;

  std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace base

#endif  // PLATFORM_BASE_OBSERVER_LIST_TYPES_H_
