#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_PROCESS_TYPE_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_PROCESS_TYPE_H_

#include <string>

namespace content {

// The engine's kinds of process, as its observers report them.
enum ProcessType : int {
  PROCESS_TYPE_UNKNOWN = 1,
  PROCESS_TYPE_BROWSER = 2,
  PROCESS_TYPE_RENDERER = 3,
  PROCESS_TYPE_UTILITY = 6,
  PROCESS_TYPE_ZYGOTE = 7,
  PROCESS_TYPE_SANDBOX_HELPER = 8,
  PROCESS_TYPE_GPU = 9,
};

// The kind's name for people ("Utility", "GPU", ...); "Unknown" for a value
// the engine does not know.
std::string GetProcessTypeNameInEnglish(int type);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_PROCESS_TYPE_H_
