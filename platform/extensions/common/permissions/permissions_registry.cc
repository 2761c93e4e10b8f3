/*
 * Builds the process's permission table lazily and looks permissions up in it. The first Get hands
 * the new registry to each provider of the installed client in turn, and RegisterPermissions fills
 * two maps: id to record, and name or alias to id. GetByName goes through both, so an alias yields
 * the same record as its name.
 */
#include "platform/extensions/common/permissions/permissions_registry.h"

#include <memory>

#include "platform/base/check.h"
#include "platform/extensions/extensions_api_provider.h"
#include "platform/extensions/extensions_client.h"

namespace extensions {

namespace {

std::unique_ptr<PermissionsRegistry>& Slot() {
  static std::unique_ptr<PermissionsRegistry> slot;
  return slot;
}

}  // namespace

// static
PermissionsRegistry& PermissionsRegistry::Get() {
  std::unique_ptr<PermissionsRegistry>& slot = Slot();
  // The client and its providers have to be in place before the first call: later calls skip this
  // block, so they would not fill a registry that was built without them.
  if (!slot) {
    slot = std::make_unique<PermissionsRegistry>();
    if (ExtensionsClient* client = ExtensionsClient::Get()) {
      for (const auto& provider : client->api_providers()) {
        provider->RegisterPermissions(slot.get());
      }
    }
  }
  return *slot;
}

#if defined(VIREO_TESTING)
// static
void PermissionsRegistry::ResetForTesting() {
  Slot().reset();
}
#endif

PermissionsRegistry::PermissionsRegistry() = default;
PermissionsRegistry::~PermissionsRegistry() = default;

void PermissionsRegistry::RegisterPermissions(
    const std::vector<APIPermissionInfo>& permissions,
    const std::vector<std::pair<std::string, std::string>>& aliases) {
  for (const APIPermissionInfo& info : permissions) {
    CHECK(by_id_.emplace(info.id, info).second) << info.name;
    CHECK(by_name_.emplace(info.name, info.id).second) << info.name;
  }
  // Aliases come after the names, so one may point to a permission of the same call; an unknown
  // target fails the CHECK.
  for (const auto& [alias, name] : aliases) {
    auto it = by_name_.find(name);
    CHECK(it != by_name_.end()) << name;
    by_name_.emplace(alias, it->second);
  }
}

const APIPermissionInfo* PermissionsRegistry::GetById(int id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &it->second;
}

const APIPermissionInfo* PermissionsRegistry::GetByName(
    std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : GetById(it->second);
}

}  // namespace extensions
