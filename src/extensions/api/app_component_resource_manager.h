#ifndef SRC_EXTENSIONS_API_APP_COMPONENT_RESOURCE_MANAGER_H_
#define SRC_EXTENSIONS_API_APP_COMPONENT_RESOURCE_MANAGER_H_

#include <map>
#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// One packed resource of a component extension.
struct ComponentResourceEntry {
  const char* path;
  int resource_id;
};

// The path key of the folder component extensions are loaded from.
inline constexpr int kDirComponentResources = 1007;

// Which files of component extensions come from the executable's packed
// resources rather than from disk. Filled while it is built, read after.
// UI thread.
class AppComponentResourceManager {
 public:
  AppComponentResourceManager();
  AppComponentResourceManager(const AppComponentResourceManager&) = delete;
  AppComponentResourceManager& operator=(const AppComponentResourceManager&) =
      delete;
  ~AppComponentResourceManager();

  // Entries under the viewer's resource folder are kept by their path
  // relative to it; the first entry of a path wins.
  void AddEntries(const ComponentResourceEntry* entries, size_t size);

  // Whether `resource_path` of the extension in `extension_path` (a folder
  // under the resources folder) is packed; fills `*resource_id` when so.
  bool IsComponentResource(const base::FilePath& extension_path,
                           const base::FilePath& resource_path,
                           int* resource_id) const;

  const std::map<base::FilePath, int>& path_map() const { return path_map_; }

 private:
  std::map<base::FilePath, int> path_map_;
  std::map<std::string, std::map<std::string, std::string>> template_map_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_APP_COMPONENT_RESOURCE_MANAGER_H_
