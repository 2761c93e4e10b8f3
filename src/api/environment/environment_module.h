#ifndef SRC_API_ENVIRONMENT_ENVIRONMENT_MODULE_H_
#define SRC_API_ENVIRONMENT_ENVIRONMENT_MODULE_H_

namespace vireo {

// Reads, tests and sets the process's environment variables. Linked in every
// process, before Node.js starts.
void RegisterEnvironmentModule();

}  // namespace vireo

#endif  // SRC_API_ENVIRONMENT_ENVIRONMENT_MODULE_H_
