#ifndef SRC_APP_SANDBOX_REQUEST_H_
#define SRC_APP_SANDBOX_REQUEST_H_

namespace base {
class CommandLine;
}

namespace vireo {

// Whether pages run with the sandboxed renderer client: always with the
// runtime's sandbox-enable switch, else unless the engine's no-sandbox
// switch is present.
bool SandboxRequested(const base::CommandLine& command_line);

}  // namespace vireo

#endif  // SRC_APP_SANDBOX_REQUEST_H_
