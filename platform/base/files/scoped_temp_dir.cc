/*
 * Tracks ownership of a directory through one field: the create and adopt calls fill an empty
 * path_, and deleting or taking empties it so that the object can be filled again.
 */
#include "platform/base/files/scoped_temp_dir.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"

namespace base {

namespace {

constexpr char kTempDirPrefix[] = "vireo.scoped.";

}  // namespace

ScopedTempDir::ScopedTempDir() = default;

ScopedTempDir::ScopedTempDir(ScopedTempDir&& other) noexcept
    : path_(other.Take()) {}

ScopedTempDir& ScopedTempDir::operator=(ScopedTempDir&& other) noexcept {
  if (this != &other) {
    if (IsValid()) {
      // A failed delete stops the process here, whereas the destructor only logs; going on would
      // overwrite path_ and lose track of a directory still on disk.
      CHECK(Delete()) << "could not delete " << path_;
    }
    path_ = other.Take();
  }
  return *this;
}

ScopedTempDir::~ScopedTempDir() {
  if (IsValid() && !Delete()) {
    LOG(WARNING) << "could not delete temporary directory " << path_;
  }
}

bool ScopedTempDir::CreateUniqueTempDir() {
  if (IsValid()) {
    return false;
  }
  return CreateNewTempDirectory(kTempDirPrefix, &path_);
}

bool ScopedTempDir::CreateUniqueTempDirUnderPath(const FilePath& base_path) {
  if (IsValid() || !CreateDirectory(base_path)) {
    return false;
  }
  return CreateTemporaryDirInDir(base_path, kTempDirPrefix, &path_);
}

bool ScopedTempDir::Set(const FilePath& path) {
  if (IsValid() || !CreateDirectory(path)) {
    return false;
  }
  path_ = path;
  return true;
}

bool ScopedTempDir::Delete() {
  if (!IsValid()) {
    return false;
  }
  // On failure path_ keeps its value, so the directory stays owned and the call can be repeated.
  if (!DeletePathRecursively(path_)) {
    return false;
  }
  path_.clear();
  return true;
}

FilePath ScopedTempDir::Take() {
  // The exchange leaves path_ explicitly empty, so IsValid() turns false.
  return std::exchange(path_, FilePath());
}

const FilePath& ScopedTempDir::GetPath() const {
  CHECK(IsValid()) << "no temporary directory is owned";
  return path_;
}

}  // namespace base
