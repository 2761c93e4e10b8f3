#ifndef SRC_API_APP_APP_IDENTITY_H_
#define SRC_API_APP_APP_IDENTITY_H_

#include <string>

#include "platform/win/windows_types.h"

namespace vireo {

// The process's application user-model id, by which the shell groups its
// taskbar buttons, jump list and recent documents. The first read of a
// process without an explicit id makes a default from the executable's
// product name and sets it as the process's explicit id; later reads answer
// from the cache. UI thread only: the cache has no lock.
std::u16string GetProcessAppId();

// Replaces the cached id and sets it as the process's explicit id. The
// cache keeps `id` even when the shell refuses it; the shell's result is
// returned.
HRESULT SetProcessAppId(const std::u16string& id);

#if defined(VIREO_TESTING)
// Empties the cache, so the next read asks the shell again.
void ResetProcessAppIdForTesting();
#endif

}  // namespace vireo

#endif  // SRC_API_APP_APP_IDENTITY_H_
