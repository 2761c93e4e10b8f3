#ifndef PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSION_MESSAGE_PROVIDER_H_
#define PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSION_MESSAGE_PROVIDER_H_

#include <set>
#include <string>
#include <vector>

namespace extensions {

// Turns API permissions into what a user is told they allow.
class PermissionMessageProvider {
 public:
  virtual ~PermissionMessageProvider() = default;

  // One line per permission of `ids` that has a message, in id order.
  virtual std::vector<std::string> GetPermissionMessages(
      const std::set<int>& ids) const;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSION_MESSAGE_PROVIDER_H_
