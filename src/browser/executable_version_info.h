#ifndef SRC_BROWSER_EXECUTABLE_VERSION_INFO_H_
#define SRC_BROWSER_EXECUTABLE_VERSION_INFO_H_

#include <memory>
#include <string>

namespace vireo {

// The version block of the running executable. This build's executable
// carries it as the product constants it was built with.
struct ExecutableVersionInfo {
  std::u16string product_name;
  std::u16string product_version;
};

// Null when the executable's own path cannot be determined.
std::unique_ptr<ExecutableVersionInfo> CreateExecutableVersionInfo();
// The executable's product version, else a fixed fallback.
std::string GetDefaultAppVersion();
std::string GetDefaultAppName();

}  // namespace vireo

#endif  // SRC_BROWSER_EXECUTABLE_VERSION_INFO_H_
