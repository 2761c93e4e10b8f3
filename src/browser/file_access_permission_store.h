#ifndef SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_
#define SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_

#include <cstddef>
#include <map>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/time/clock.h"
#include "platform/base/values.h"
#include "platform/network/url/origin.h"

namespace vireo {

// A browser context's memory of the file-system access pickers: where each
// origin's pickers last chose (per picker id), where the well-known
// directories are, and the directory picker's titles. Kept in memory only;
// lives with its context, on the UI thread.
class FileAccessPermissionStore {
 public:
  enum class PathKind { kLocal = 0, kExternal = 1 };

  struct PathInfo {
    PathKind kind = PathKind::kLocal;
    base::FilePath path;
    std::string display_name;
  };

  // The page's well-known starting folders, numbered as the engine does.
  enum class WellKnownDirectory {
    kDesktop = 0,
    kDocuments = 1,
    kDownloads = 2,
    kMusic = 3,
    kPictures = 4,
    kVideos = 5,
  };

  enum class PickerKind { kOpenFile = 0, kSaveFile = 1, kDirectory = 2 };
  enum class PickerAccess { kRead = 0, kReadWrite = 1 };
  struct PickerOptions {
    PickerKind kind = PickerKind::kOpenFile;
    PickerAccess access = PickerAccess::kRead;
  };

  // `clock` outlives the store; null means the wall clock.
  explicit FileAccessPermissionStore(const base::Clock* clock = nullptr);
  FileAccessPermissionStore(const FileAccessPermissionStore&) = delete;
  FileAccessPermissionStore& operator=(const FileAccessPermissionStore&) =
      delete;
  ~FileAccessPermissionStore();

  // An empty `picker_id` is the default picker's. Opaque origins keep
  // nothing: they all look alike, and one must not learn where another
  // chose.
  void SetLastPickedDirectory(const url::Origin& origin,
                              const std::string& picker_id,
                              const PathInfo& path_info);
  PathInfo GetLastPickedDirectory(const url::Origin& origin,
                                  const std::string& picker_id) const;

  // The folder of `directory` (an engine value; an unknown one names no
  // folder); empty when the platform has none.
  static base::FilePath GetWellKnownDirectoryPath(int directory);

  // Empty for the platform's own title.
  static std::u16string GetPickerTitle(const PickerOptions& options);

 private:
  static std::string PickerIdKey(const std::string& picker_id);
  // Drops the oldest records beyond the limit, never `kept_key`'s.
  void Trim(base::Value::Dict& directories, const std::string& kept_key) const;

  const base::Clock* const clock_;
  const size_t id_limit_;
  std::map<std::string, base::Value::Dict> last_picked_directories_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_
