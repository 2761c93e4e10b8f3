#ifndef SRC_COMMON_APPLICATION_INFO_H_
#define SRC_COMMON_APPLICATION_INFO_H_

#include <string>

namespace vireo {

// The application name and version the application set from script; empty
// (no override) until set. Created on first use, thread-safely, and never
// destroyed; read and written without a lock on the UI thread.
std::string& GetNameOverride();
std::string& GetVersionOverride();

// The product name and version of the running executable's version block.
// This build's executable carries its version block as the product
// constants it was built with.
std::string GetExecutableProductName();
std::string GetExecutableProductVersion();

// The name the per-user directories are named after: the application's own
// name when it set one, else the executable's product name. Any thread.
std::string GetApplicationNameForPaths();

}  // namespace vireo

#endif  // SRC_COMMON_APPLICATION_INFO_H_
