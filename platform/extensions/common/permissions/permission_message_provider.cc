/*
 * Looks each id up in PermissionsRegistry and collects the messages; the ordered set yields each
 * id once, in ascending order.
 */
#include "platform/extensions/common/permissions/permission_message_provider.h"

#include "platform/extensions/common/permissions/permissions_registry.h"

namespace extensions {

std::vector<std::string> PermissionMessageProvider::GetPermissionMessages(
    const std::set<int>& ids) const {
  std::vector<std::string> messages;
  const PermissionsRegistry& registry = PermissionsRegistry::Get();
  for (int id : ids) {
    const APIPermissionInfo* info = registry.GetById(id);
    // Unregistered ids and null or empty messages are skipped, so no blank line results.
    if (info && info->message && *info->message) {
      messages.push_back(info->message);
    }
  }
  return messages;
}

}  // namespace extensions
