#ifndef SRC_COMMON_PACKAGE_IDENTITY_H_
#define SRC_COMMON_PACKAGE_IDENTITY_H_

namespace vireo {

// Whether the process runs with a package identity (the platform knows its
// package family name); asked once per process.
bool IsRunningPackaged();

}  // namespace vireo

#endif  // SRC_COMMON_PACKAGE_IDENTITY_H_
