#ifndef SRC_APP_RUNTIME_MODULES_H_
#define SRC_APP_RUNTIME_MODULES_H_

namespace vireo {

// Links the runtime's native modules for this process's type into Node's
// module list: the table the process main hands to the Node host, as the
// host knows no module. Before Node.js starts.
void RegisterRuntimeModules();

}  // namespace vireo

#endif  // SRC_APP_RUNTIME_MODULES_H_
