/*
 * Defines each engine feature once, as a name and a default state, so that all users of the header
 * share the same objects. Overrides find a feature by its name string, so changing one makes
 * existing overrides of the old name miss.
 */
#include "platform/content/public/common/content_features.h"

namespace features {

const base::Feature kSpareRendererProcess("SpareRendererProcess",
                                          base::FEATURE_ENABLED_BY_DEFAULT);
const base::Feature kBackForwardCache("BackForwardCache",
                                      base::FEATURE_ENABLED_BY_DEFAULT);
const base::Feature kNativeWindowOcclusion("NativeWindowOcclusion",
                                           base::FEATURE_ENABLED_BY_DEFAULT);
const base::Feature kWebHidOnServiceWorkers("WebHidOnServiceWorkers",
                                            base::FEATURE_DISABLED_BY_DEFAULT);
const base::Feature kFileSystemAccessPersistentPermissions(
    "FileSystemAccessPersistentPermissions",
    base::FEATURE_DISABLED_BY_DEFAULT);

const base::Feature kCollectRendererCallStacks{
    "CollectRendererCallStacks", base::FEATURE_DISABLED_BY_DEFAULT};

}  // namespace features
