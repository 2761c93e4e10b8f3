#ifndef SRC_COMMON_APPLICATION_INFO_H_
#define SRC_COMMON_APPLICATION_INFO_H_

#include <string>

namespace vireo {

// The application name and version the application set from script; empty
// until set. Read and written on the UI thread.
std::string& GetNameOverride();
std::string& GetVersionOverride();

// The name the per-user directories are named after: the application's own
// name when it set one, else the product name.
std::string GetApplicationNameForPaths();

}  // namespace vireo

#endif  // SRC_COMMON_APPLICATION_INFO_H_
