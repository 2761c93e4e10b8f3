#ifndef PLATFORM_CONTENT_PUBLIC_APP_STAGE_TRACE_H_
#define PLATFORM_CONTENT_PUBLIC_APP_STAGE_TRACE_H_

#include <string>
#include <string_view>
#include <vector>

namespace content {

// The start-up driver's record of every stage it called, in order
// ("BasicStartupComplete", "SandboxInitialized(renderer)", ...).
class StageTrace {
 public:
  static void Record(std::string_view stage);

#if defined(VIREO_TESTING)
  // When this environment variable names a file, every stage is also
  // appended to it, one per line, so that a test can follow a process.
  static constexpr char kFileVariable[] = "VIREO_STAGE_TRACE_FOR_TESTING";

  static std::vector<std::string> GetForTesting();
  static void ClearForTesting();
#endif
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_APP_STAGE_TRACE_H_
