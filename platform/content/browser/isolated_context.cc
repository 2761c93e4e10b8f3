/*
 * Keeps a process-wide table from generated ids to file system paths, and builds the names and
 * URLs that carry such an id. Registering a path adds an entry, which stays until its path is
 * revoked; lookups go from id to path or from path to ids. The name and URL builders only join
 * strings and do not check that the id is registered.
 */
#include "platform/content/public/browser/isolated_context.h"

#include <random>
#include <utility>

#include "platform/base/no_destructor.h"

namespace content {

// static
IsolatedContext* IsolatedContext::GetInstance() {
  static base::NoDestructor<IsolatedContext> instance;
  return instance.get();
}

IsolatedContext::IsolatedContext() = default;
IsolatedContext::~IsolatedContext() = default;

std::string IsolatedContext::RegisterFileSystemForPath(
    int type,
    const base::FilePath& path,
    std::string_view root_name) {
  // Ids are unguessable: a document knowing one id learns no other.
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  // Draws 32 hex digits, 128 bits, and draws again if the id is taken: emplace would keep the old
  // entry, and the caller would hold an id for another path.
  do {
    id.clear();
    for (int i = 0; i < 32; ++i) {
      id += kHex[random() % 16];
    }
  } while (file_systems_.contains(id));
  file_systems_.emplace(id, FileSystem{type, path, std::string(root_name)});
  return id;
}

void IsolatedContext::RevokeFileSystemByPath(const base::FilePath& path) {
  // One path can be registered under several ids, and all of them go at once. Only an equal path
  // matches, so revoking a folder leaves entries for paths below it.
  std::erase_if(file_systems_, [&path](const auto& entry) {
    return entry.second.path == path;
  });
}

std::optional<base::FilePath> IsolatedContext::GetRegisteredPath(
    std::string_view filesystem_id) const {
  auto found = file_systems_.find(filesystem_id);
  if (found == file_systems_.end()) {
    return std::nullopt;
  }
  return found->second.path;
}

std::vector<std::string> IsolatedContext::GetFileSystemIdsForPath(
    const base::FilePath& path) const {
  std::vector<std::string> ids;
  for (const auto& [id, file_system] : file_systems_) {
    if (file_system.path == path) {
      ids.push_back(id);
    }
  }
  return ids;
}

// static
std::string IsolatedContext::GetFileSystemName(const url::Origin& origin,
                                               std::string_view filesystem_id) {
  return origin.Serialize() + ":Isolated_" + std::string(filesystem_id);
}

// static
std::string IsolatedContext::GetRootURL(const url::Origin& origin,
                                        std::string_view filesystem_id,
                                        std::string_view root_name) {
  // For id "AB" and root "docs" the URL ends in "/isolated/AB/docs/".
  return "filesystem:" + origin.Serialize() + "/isolated/" +
         std::string(filesystem_id) + "/" + std::string(root_name) + "/";
}

}  // namespace content
