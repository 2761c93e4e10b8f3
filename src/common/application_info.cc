/*
 * Keeps the process-wide name and version overrides and picks the name used for directories,
 * falling back to the product constant.
 */
#include "src/common/application_info.h"

#include "platform/base/no_destructor.h"
#include "src/common/product_info.h"

namespace vireo {

std::string& GetNameOverride() {
  static base::NoDestructor<std::string> name;
  return *name;
}

std::string& GetVersionOverride() {
  static base::NoDestructor<std::string> version;
  return *version;
}

std::string GetExecutableProductName() {
  return kProductName;
}

std::string GetExecutableProductVersion() {
  return kProductVersion;
}

std::string GetApplicationNameForPaths() {
  // Setting the override back to an empty string restores the product name.
  std::string name = GetNameOverride();
  if (!name.empty()) {
    return name;
  }
  return GetExecutableProductName();
}

}  // namespace vireo
