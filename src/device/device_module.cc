#include "src/device/device_module.h"

#include "src/device/app_hid_delegate.h"

namespace vireo {

std::unique_ptr<content::HidDelegate> CreateAppHidDelegate() {
  return std::make_unique<AppHidDelegate>();
}

}  // namespace vireo
