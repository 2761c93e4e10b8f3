/*
 * Holds the last error code per thread, starting at ERROR_SUCCESS.
 */
#include "platform/win/last_error.h"

namespace {

thread_local DWORD g_last_error = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() {
  return g_last_error;
}

void SetLastError(DWORD code) {
  g_last_error = code;
}
