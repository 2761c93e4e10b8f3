#ifndef SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_MODULE_H_
#define SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_MODULE_H_

namespace vireo {

// Engine-level helpers of the runtime's own bundles. Linked in every process,
// before Node.js starts.
void RegisterScriptUtilitiesModule();

}  // namespace vireo

#endif  // SRC_API_SCRIPT_UTILITIES_SCRIPT_UTILITIES_MODULE_H_
