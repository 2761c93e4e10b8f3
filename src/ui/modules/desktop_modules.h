#ifndef SRC_UI_MODULES_DESKTOP_MODULES_H_
#define SRC_UI_MODULES_DESKTOP_MODULES_H_

namespace vireo {

// Links the desktop modules of the browser process into Node.js's
// bindings, before Node.js starts.
void RegisterDesktopModules();

// Links the desktop modules a utility process has (system preferences).
void RegisterDesktopUtilityModules();

// Links the test controls of their stand-ins; test builds only.
void RegisterDesktopTestingModules();
// The fence of posted tasks for script tests; test builds only.
void RegisterDesktopFenceModule();

}  // namespace vireo

#endif  // SRC_UI_MODULES_DESKTOP_MODULES_H_
