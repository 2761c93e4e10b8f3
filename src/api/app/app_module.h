#ifndef SRC_API_APP_APP_MODULE_H_
#define SRC_API_APP_APP_MODULE_H_

namespace vireo {

// Links the app module (the application object's native functions) into
// Node.js's bindings; before Node.js starts, in the browser process.
void RegisterAppModule();

}  // namespace vireo

#endif  // SRC_API_APP_APP_MODULE_H_
