#ifndef PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_REGISTRY_H_
#define PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_REGISTRY_H_

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace extensions {

// One API permission an extension may ask for in its manifest.
struct APIPermissionInfo {
  int id;
  const char* name;
  // What a user is told the permission allows; empty for none.
  const char* message;
};

// The process-wide table of API permissions, by id and by manifest name.
// Filled from the extensions client's API providers on first use.
class PermissionsRegistry {
 public:
  static PermissionsRegistry& Get();
#if defined(VIREO_TESTING)
  static void ResetForTesting();
#endif

  PermissionsRegistry();
  PermissionsRegistry(const PermissionsRegistry&) = delete;
  PermissionsRegistry& operator=(const PermissionsRegistry&) = delete;
  ~PermissionsRegistry();

  // Aliases are (alias, name) pairs.
  void RegisterPermissions(
      const std::vector<APIPermissionInfo>& permissions,
      const std::vector<std::pair<std::string, std::string>>& aliases);

  const APIPermissionInfo* GetById(int id) const;
  const APIPermissionInfo* GetByName(std::string_view name) const;
  size_t size() const {
    return by_id_.size();
  }

 private:
  std::map<int, APIPermissionInfo> by_id_;
  std::map<std::string, int, std::less<>> by_name_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_REGISTRY_H_
