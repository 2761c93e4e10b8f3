#ifndef PLATFORM_BASE_WIN_SCOPED_COM_INITIALIZER_H_
#define PLATFORM_BASE_WIN_SCOPED_COM_INITIALIZER_H_

#include <cstdint>

#include "platform/base/win/com_apartment.h"

namespace base::win {

// Joins a COM apartment for the scope's life on the current thread, a
// single-threaded one unless told otherwise. A stack object.
class ScopedCOMInitializer {
 public:
  enum SelectMTA { kMTA };

  ScopedCOMInitializer()
      : result_(EnterComApartment(ComApartmentType::kSingleThreaded)) {}
  explicit ScopedCOMInitializer(SelectMTA)
      : result_(EnterComApartment(ComApartmentType::kMultiThreaded)) {}
  ScopedCOMInitializer(const ScopedCOMInitializer&) = delete;
  ScopedCOMInitializer& operator=(const ScopedCOMInitializer&) = delete;
  ~ScopedCOMInitializer() {
    if (Succeeded()) {
      LeaveComApartment();
    }
  }

  bool Succeeded() const { return result_ >= 0; }

 private:
  const int32_t result_;
};

}  // namespace base::win

#endif  // PLATFORM_BASE_WIN_SCOPED_COM_INITIALIZER_H_
