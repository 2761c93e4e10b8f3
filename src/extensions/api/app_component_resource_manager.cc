/*
 * Turns tables of packed resources into a map from relative path to resource id, then answers
 * lookups against that map. Both sides normalize separators before they touch it, so a path added
 * in one style is found when asked for in the other.
 */
#include "src/extensions/api/app_component_resource_manager.h"

#include "platform/base/path_service.h"
#include "src/extensions/extension_names.h"

namespace vireo {

AppComponentResourceManager::AppComponentResourceManager() = default;

AppComponentResourceManager::~AppComponentResourceManager() {
  template_map_.clear();
  path_map_.clear();
}

void AppComponentResourceManager::AddEntries(
    const ComponentResourceEntry* entries,
    size_t size) {
  const base::FilePath root =
      base::FilePath(extension_names::kComponentResourceRoot)
          .NormalizePathSeparators();
  const size_t root_length = root.value().size();
  for (size_t i = 0; i < size; ++i) {
    base::FilePath path =
        base::FilePath(entries[i].path).NormalizePathSeparators();
    base::FilePath key = path;
    // With root `a/b` and path `a/b/c.js`, the cut starts at index 4 and leaves `c.js`. Paths
    // outside the root keep their full form as key.
    if (root.IsParent(path)) {
      // Cut the root and the separator after it.
      key = base::FilePath(path.value().substr(root_length + 1));
    }
    path_map_.emplace(key, entries[i].resource_id);
  }
}

bool AppComponentResourceManager::IsComponentResource(
    const base::FilePath& extension_path,
    const base::FilePath& resource_path,
    int* resource_id) const {
  base::FilePath resources;
  if (!base::PathService::Get(kDirComponentResources, &resources)) {
    return false;
  }
  base::FilePath relative;
  if (!resources.AppendRelativePath(extension_path, &relative)) {
    return false;
  }
  relative = relative.Append(resource_path).NormalizePathSeparators();
  auto it = path_map_.find(relative);
  // Each of the three failing returns leaves `*resource_id` as the caller had it.
  if (it == path_map_.end()) {
    return false;
  }
  *resource_id = it->second;
  return true;
}

}  // namespace vireo
