#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_MAIN_FUNCTION_PARAMS_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_MAIN_FUNCTION_PARAMS_H_

namespace base {
class CommandLine;
}

namespace sandbox {
struct SandboxInterfaceInfo;
}

namespace content {

// What the main function of one process type receives. Move-only, so that
// a delegate that hands it back to the engine visibly gives it up.
struct MainFunctionParams {
  explicit MainFunctionParams(const base::CommandLine* cl) : command_line(cl) {}
  MainFunctionParams(MainFunctionParams&&) = default;
  MainFunctionParams& operator=(MainFunctionParams&&) = default;
  MainFunctionParams(const MainFunctionParams&) = delete;
  MainFunctionParams& operator=(const MainFunctionParams&) = delete;

  const base::CommandLine* command_line;  // Not owned; the process's own.
  sandbox::SandboxInterfaceInfo* sandbox_info = nullptr;  // Not owned.
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_MAIN_FUNCTION_PARAMS_H_
