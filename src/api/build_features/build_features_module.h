#ifndef SRC_API_BUILD_FEATURES_BUILD_FEATURES_MODULE_H_
#define SRC_API_BUILD_FEATURES_BUILD_FEATURES_MODULE_H_

namespace vireo {

// Tells the bundles which optional features this build contains. Linked in
// every process, before Node.js starts.
void RegisterBuildFeaturesModule();

}  // namespace vireo

#endif  // SRC_API_BUILD_FEATURES_BUILD_FEATURES_MODULE_H_
