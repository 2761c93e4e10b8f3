#include "src/window/window_module.h"

#include "src/window/view_wrapper.h"
#include "src/window/web_page_view_wrapper.h"
#include "src/window/web_window_wrapper.h"
#include "src/window/window_wrapper.h"

#if defined(VIREO_TESTING)
#include "src/window/test/window_test_controls.h"
#endif

namespace vireo {

void RegisterWindowModules() {
  WindowWrapper::RegisterModule();
  ViewWrapper::RegisterModule();
  WebPageViewWrapper::RegisterModule();
  WebWindowWrapper::RegisterModule();
#if defined(VIREO_TESTING)
  RegisterWindowTestControls();
#endif
}

}  // namespace vireo
