#include "platform/base/i18n/icu_util.h"

#include <unicode/uclean.h>
#include <unicode/utypes.h>

namespace base::i18n {

bool InitializeICU() {
  // u_init is thread-safe and itself idempotent; the static only saves the
  // repeated call.
  static const bool initialized = [] {
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    return U_SUCCESS(status);
  }();
  return initialized;
}

}  // namespace base::i18n
