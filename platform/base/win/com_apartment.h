#ifndef PLATFORM_BASE_WIN_COM_APARTMENT_H_
#define PLATFORM_BASE_WIN_COM_APARTMENT_H_

#include <cstdint>

namespace base::win {

// The COM apartment a thread has joined. This build has no COM runtime: the
// apartment is a per-thread record that the shell stand-ins read, so a
// shell call made on a thread that never joined one can be told apart.
enum class ComApartmentType {
  kNone,
  kSingleThreaded,
  kMultiThreaded,
};

ComApartmentType GetComApartmentTypeForCurrentThread();

// Joins `type` on the current thread, as COM's initialisation does: 0 for
// the first join (S_OK), 1 for a nested join of the same type (S_FALSE),
// and the changed-mode error (0x80010106) for a join of another type, which
// counts nothing. Every successful join needs one `LeaveComApartment`.
int32_t EnterComApartment(ComApartmentType type);
void LeaveComApartment();

}  // namespace base::win

#endif  // PLATFORM_BASE_WIN_COM_APARTMENT_H_
