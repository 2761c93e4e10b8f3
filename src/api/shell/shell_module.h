#ifndef SRC_API_SHELL_SHELL_MODULE_H_
#define SRC_API_SHELL_SHELL_MODULE_H_

namespace vireo {

// Links the shell module into Node.js's bindings; in every process, before
// Node.js starts.
void RegisterShellModule();

#if defined(VIREO_TESTING)
// Links the shell stand-in's test controls as "shell_test". Test builds
// only.
void RegisterShellTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_API_SHELL_SHELL_MODULE_H_
