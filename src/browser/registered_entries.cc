#include "src/browser/registered_entries.h"

#include <algorithm>

#include "platform/base/values.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/extensions/common/mime_handler_ids.h"

namespace vireo {

std::vector<std::pair<std::string, std::string>> CollectRegisteredEntries(
    content::BrowserContext* context) {
  std::vector<std::pair<std::string, std::string>> entries;
  const std::vector<std::string>& ids =
      extensions::GetMimeHandlerExtensionIds();
  extensions::ExtensionRegistry* registry =
      ids.empty() || !context ? nullptr
                              : extensions::ExtensionRegistry::Get(context);
  if (!registry) {
    return entries;
  }
  for (const std::string& id : ids) {
    const extensions::Extension* extension = registry->enabled_extension(id);
    const base::Value::List* types =
        extension ? extension->manifest().FindList(
                        extensions::manifest_keys::kMimeTypes)
                  : nullptr;
    if (!types) {
      continue;
    }
    for (const base::Value& type : *types) {
      if (type.is_string()) {
        entries.emplace_back(type.GetString(), id);
      }
    }
  }
  return entries;
}

std::string FindRegisteredEntryValue(content::BrowserContext* context,
                                     const std::string& name) {
  std::vector<std::pair<std::string, std::string>> entries =
      CollectRegisteredEntries(context);
  auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(entries.begin(), entries.end(), by_name);
  auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                [](const auto& entry, const std::string& key) {
                                  return entry.first < key;
                                });
  return found != entries.end() && found->first == name ? found->second
                                                        : std::string();
}

}  // namespace vireo
