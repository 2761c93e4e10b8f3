#include "src/common/package_identity.h"

#include "platform/win/process.h"
#include "platform/win/toast_notifications.h"

namespace vireo {

bool IsRunningPackaged() {
  // The platform's longest family name fits.
  static const bool packaged = [] {
    uint32_t length = 64;
    WCHAR name[64];
    return GetPackageFamilyName(GetCurrentProcess(), &length, name) == 0;
  }();
  return packaged;
}

}  // namespace vireo
