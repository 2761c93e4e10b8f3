#ifndef PLATFORM_CONTENT_PUBLIC_APP_STARTUP_HOOKS_H_
#define PLATFORM_CONTENT_PUBLIC_APP_STARTUP_HOOKS_H_

#include <string>
#include <vector>

#include "platform/base/functional/callback.h"

namespace content {

// Engine start-up hooks the embedder calls from `BasicStartupComplete`.
// They have no work on this build and are recorded in the platform journal.
void InitializeStartupCallback(base::OnceClosure callback, int mode);
void InitializeStartupMetrics();
void SetBrowserStartupMode(int mode);

// Schemes that Content-Security-Policy source matching treats as the
// page's own; set once at start-up.
void RegisterCspExtraSchemes(std::vector<std::string> schemes);
const std::vector<std::string>& GetCspExtraSchemes();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_APP_STARTUP_HOOKS_H_
