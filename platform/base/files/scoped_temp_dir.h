#ifndef PLATFORM_BASE_FILES_SCOPED_TEMP_DIR_H_
#define PLATFORM_BASE_FILES_SCOPED_TEMP_DIR_H_

#include "platform/base/files/file_path.h"

namespace base {

// Owns a directory and deletes it, with everything in it, when destroyed.
// Move-only. Blocking; not thread-safe.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ScopedTempDir(ScopedTempDir&& other) noexcept;
  ScopedTempDir& operator=(ScopedTempDir&& other) noexcept;
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  ~ScopedTempDir();

  // Each fails if this object already owns a directory.
  [[nodiscard]] bool CreateUniqueTempDir();
  [[nodiscard]] bool CreateUniqueTempDirUnderPath(const FilePath& base_path);
  // Takes over `path`, creating it if needed.
  [[nodiscard]] bool Set(const FilePath& path);

  // Deletes the directory now; true if it is gone.
  [[nodiscard]] bool Delete();
  // Gives up ownership without deleting.
  [[nodiscard]] FilePath Take();

  // The owned directory; CHECKs there is one.
  const FilePath& GetPath() const;
  bool IsValid() const { return !path_.empty(); }

 private:
  FilePath path_;
};

}  // namespace base

#endif  // PLATFORM_BASE_FILES_SCOPED_TEMP_DIR_H_
