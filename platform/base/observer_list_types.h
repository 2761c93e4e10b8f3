#ifndef PLATFORM_BASE_OBSERVER_LIST_TYPES_H_
#define PLATFORM_BASE_OBSERVER_LIST_TYPES_H_

namespace base {

// Base of observer interfaces kept in an `ObserverList`.
class CheckedObserver {
 public:
  CheckedObserver() = default;
  CheckedObserver(const CheckedObserver&) = delete;
  CheckedObserver& operator=(const CheckedObserver&) = delete;

 protected:
  virtual ~CheckedObserver() = default;
};

}  // namespace base

#endif  // PLATFORM_BASE_OBSERVER_LIST_TYPES_H_
