#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_FEATURES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_FEATURES_H_

#include "platform/base/feature_list.h"

// The engine's features that an embedder may force on or off.
namespace features {

// Starts a renderer ahead of need, to be handed to the next page.
extern const base::Feature kSpareRendererProcess;
// Keeps a page that was navigated away from alive for a quick way back.
extern const base::Feature kBackForwardCache;
// Stops painting windows that other windows cover completely.
extern const base::Feature kNativeWindowOcclusion;
// Lets service workers use WebHID.
extern const base::Feature kWebHidOnServiceWorkers;
// Keeps file-system access grants across page loads.
extern const base::Feature kFileSystemAccessPersistentPermissions;
// Lets the browser ask a renderer for the script call stack it runs.
extern const base::Feature kCollectRendererCallStacks;

}  // namespace features

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_FEATURES_H_
