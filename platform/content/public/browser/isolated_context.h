#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_ISOLATED_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_ISOLATED_CONTEXT_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/network/url/origin.h"

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace content {

// File systems made of one real folder each, known by a fresh id: a page
// reaches one through its root URL, and only as far as its process was
// granted rights on the id (`ChildProcessSecurityPolicy`). UI thread.
class IsolatedContext {
 public:
  // The type of a file system that is a folder of this machine.
  static constexpr int kFileSystemTypeLocal = 101;

  static IsolatedContext* GetInstance();

  IsolatedContext(const IsolatedContext&) = delete;
  IsolatedContext& operator=(const IsolatedContext&) = delete;

  // Registers `path` as a file system of `type` whose root is named
  // `root_name`; answers its new id (32 upper-case hexadecimal digits).
  // Each registration makes a new id, even for a path registered before.
  std::string RegisterFileSystemForPath(int type,
                                        const base::FilePath& path,
                                        std::string_view root_name);
  // Revokes every file system registered for `path`.
  void RevokeFileSystemByPath(const base::FilePath& path);

  // The folder file system `filesystem_id` stands for; none once revoked.
  std::optional<base::FilePath> GetRegisteredPath(
      std::string_view filesystem_id) const;
  // The live file systems registered for `path`, by id.
  std::vector<std::string> GetFileSystemIdsForPath(
      const base::FilePath& path) const;

  // The name and the root URL under which `origin`'s documents know file
  // system `filesystem_id`.
  static std::string GetFileSystemName(const url::Origin& origin,
                                       std::string_view filesystem_id);
  static std::string GetRootURL(const url::Origin& origin,
                                std::string_view filesystem_id,
                                std::string_view root_name);

#if defined(VIREO_TESTING)
  void ResetForTesting() {
    file_systems_.clear();
  }
#endif

 private:
  friend class base::NoDestructor<IsolatedContext>;

  struct FileSystem {
    int type;
    base::FilePath path;
    std::string root_name;
  };

  IsolatedContext();
  ~IsolatedContext();

  std::map<std::string, FileSystem, std::less<>> file_systems_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_ISOLATED_CONTEXT_H_
