#ifndef SRC_WINDOW_WINDOW_MODULE_H_
#define SRC_WINDOW_WINDOW_MODULE_H_

namespace vireo {

// Registers the base window and view modules (and, in test builds, the
// window world's test controls). Once, before Node.js starts.
void RegisterWindowModules();

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_MODULE_H_
