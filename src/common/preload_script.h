#ifndef SRC_COMMON_PRELOAD_SCRIPT_H_
#define SRC_COMMON_PRELOAD_SCRIPT_H_

#include <cstdint>
#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// Which contexts a preload script runs in.
enum class PreloadScriptType : int32_t {
  kFrame = 0,
  kServiceWorker = 1,
};

// One preload script registered for a browser context.
struct PreloadScript {
  std::string id;
  PreloadScriptType type = PreloadScriptType::kFrame;
  base::FilePath file_path;
  // When set, a relative `file_path` is accepted with a logged error.
  bool allow_relative_path = false;

  friend bool operator==(const PreloadScript&, const PreloadScript&) = default;
};

}  // namespace vireo

#endif  // SRC_COMMON_PRELOAD_SCRIPT_H_
