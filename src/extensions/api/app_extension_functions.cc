/*
 * Fills the process-wide function registry, one API group after another through the group's own
 * registration routine. The string handler of resourcesPrivate is registered directly, so its
 * script-facing name is spelled out here rather than in a group's routine.
 */
#include "src/extensions/api/app_extension_functions.h"

#include "platform/extensions/browser/extension_function_registry.h"
#include "src/extensions/api/injection_functions.h"
#include "src/extensions/api/pdf_viewer_private_api.h"
#include "src/extensions/api/registered_content_scripts.h"
#include "src/extensions/api/resources_private_api.h"
#include "src/extensions/api/stubbed_functions.h"
#include "src/extensions/api/tabs_api.h"

namespace vireo {

void RegisterAppExtensionFunctions() {
  RegisterStubbedFunctions();
  RegisterTabsFunctions();
  RegisterInjectionFunctions();
  RegisterContentScriptFunctions();
  RegisterPdfViewerFunctions();
  extensions::ExtensionFunctionRegistry::GetInstance()
      .RegisterFunction<ResourcesGetStringsHandler>(
          "resourcesPrivate.getStrings");
}

}  // namespace vireo
