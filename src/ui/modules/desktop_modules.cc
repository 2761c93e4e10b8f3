#include "src/ui/modules/desktop_modules.h"

#include "src/ui/methodless_emitter/methodless_emitter_wrapper.h"
#include "src/ui/safe_storage/safe_storage_module.h"
#include "src/ui/screen/screen_wrapper.h"

namespace vireo {

void RegisterDesktopModules() {
  RegisterMethodlessEmitterModule();
  RegisterSafeStorageModule();
  RegisterScreenModule();
}

void RegisterDesktopTestingModules() {
#if defined(VIREO_TESTING)
  RegisterSafeStorageTestingModule();
  RegisterScreenTestingModule();
#endif
}

}  // namespace vireo
