#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_SANDBOX_TYPE_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_SANDBOX_TYPE_H_

#include <cstdint>
#include <string_view>

namespace base {
class CommandLine;
}

namespace switches {
// The sandbox a service process runs in, by the texts of `SandboxType`.
inline constexpr char kServiceSandboxType[] = "service-sandbox-type";
}  // namespace switches

namespace content {

// The sandboxes a child can be started in. There is no OS sandbox on this
// build: the type travels on the child's command line and the child's
// hooks read it.
enum class SandboxType : int32_t {
  kUtility = 1,
  kNoSandbox = 7,
  kFileIconReader = 14,
};

// The command-line text of `type`.
std::string_view SandboxTypeToSwitchValue(SandboxType type);
// The type a child runs in: the switch's type, `kNoSandbox` with the
// no-sandbox switch, else `kUtility` for utility processes.
SandboxType SandboxTypeFromCommandLine(const base::CommandLine& command_line);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_SANDBOX_TYPE_H_
