/*
 * Sets up the shared resource bundle for a locale, then adds the resource pack and the pages built
 * into the program. The locale step comes first because it creates the shared instance that the
 * later steps fetch.
 */
#include "src/browser/locale_resources.h"

#include <string_view>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/common/accessibility_page.h"
#include "src/common/devtools_discovery_page.h"
#include "src/common/product_strings.h"

namespace vireo {

static_assert(std::string_view(kResourcePackFileName).size() == 13);

std::string LoadLocaleResources(const std::string& locale) {
  std::string loaded = ui::ResourceBundle::InitSharedInstanceWithLocale(
      locale, ProductStrings::Get(), ui::ResourceBundle::LoadResources::kLoad);
  base::FilePath assets;
  // When the directory cannot be resolved, the pack is left out and the set-up goes on.
  if (base::PathService::Get(base::DIR_ASSETS, &assets)) {
    ui::ResourceBundle::GetSharedInstance().AddDataPackFromPath(
        assets.Append(kResourcePackFileName), ui::kScaleFactorNone);
  }
  ui::ResourceBundle& bundle = ui::ResourceBundle::GetSharedInstance();
  // These resources come from strings in the program, not from the pack, so they are added whether
  // or not the pack was.
  bundle.AddBuiltInDataResource(kDevToolsDiscoveryPageResource,
                                std::string(DevToolsDiscoveryPageHtml()));
  bundle.AddBuiltInDataResource(kAccessibilityPageHtmlResource,
                                std::string(AccessibilityPageHtml()));
  bundle.AddBuiltInDataResource(kAccessibilityPageScriptResource,
                                std::string(AccessibilityPageScript()));
  bundle.AddBuiltInDataResource(kAccessibilityPageStyleResource,
                                std::string(AccessibilityPageStyle()));
  return loaded;
}

}  // namespace vireo
