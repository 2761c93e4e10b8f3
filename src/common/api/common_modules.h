#ifndef SRC_COMMON_API_COMMON_MODULES_H_
#define SRC_COMMON_API_COMMON_MODULES_H_

namespace vireo {

// Link the small modules every process has; before Node.js starts.

// Tests, reads and changes the process's command line.
void RegisterCommandLineModule();
// Reads, tests and sets the process's environment variables.
void RegisterEnvironmentModule();
// Tells the bundles which optional features this build contains.
void RegisterBuildFeaturesModule();
// Engine-level helpers of the runtime's own bundles.
void RegisterScriptUtilitiesModule();

}  // namespace vireo

#endif  // SRC_COMMON_API_COMMON_MODULES_H_
