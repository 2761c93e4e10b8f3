/*
 * Carries one file write from opening to its final name. Callers run Open, write through the file,
 * report failures with SetWriteError and finish with Commit, which fails if an error was recorded
 * on the way.
 */
#include "src/common/file_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace vireo {
namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 100;

std::atomic<unsigned> g_next_name{0};

}  // namespace

FileReplacement::FileReplacement(base::FilePath path)
    : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  file_.Close();
  if (!committed_) {
    RemoveTemporary();
  }
}

bool FileReplacement::Open() {
  struct stat info;
  // A missing path fails stat and goes on to the temporary file. So does a directory, which then
  // makes the rename in Commit fail.
  if (stat(path_.value().c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISDIR(info.st_mode)) {
    // A device or a pipe cannot be replaced: it takes the bytes itself.
    int fd = open(path_.value().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      os_error_ = errno;
      return false;
    }
    file_ = base::File(fd);
    return true;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // For "out.txt" in process 812 the first try is "out.txt.812-0.partial". Staying in the same
    // directory lets rename replace the target in one step.
    std::string name = path_.value() + "." + std::to_string(getpid()) + "-" +
                       std::to_string(g_next_name++) + ".partial";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary_ = base::FilePath(name);
      file_ = base::File(fd);
      return true;
    }
    if (errno != EEXIST) {
      os_error_ = errno;
      return false;
    }
  }
  os_error_ = EEXIST;
  return false;
}

void FileReplacement::SetWriteError(int os_error) {
  // Zero becomes EIO, so that Commit still sees a failure.
  if (os_error_ == 0) {
    os_error_ = os_error != 0 ? os_error : EIO;
  }
}

bool FileReplacement::Commit() {
  // Data is flushed before the rename, so that the final name does not reach the disk ahead of its
  // contents. EINVAL means the target, such as a pipe, cannot be synced.
  if (file_.IsValid() && os_error_ == 0 &&
      fsync(file_.GetPlatformFile()) != 0 && errno != EINVAL) {
    os_error_ = errno;
  }
  file_.Close();
  if (os_error_ != 0) {
    RemoveTemporary();
    return false;
  }
  if (!temporary_.empty() &&
      rename(temporary_.value().c_str(), path_.value().c_str()) != 0) {
    os_error_ = errno;
    RemoveTemporary();
    return false;
  }
  committed_ = true;
  return true;
}

std::string FileReplacement::ErrorText() const {
  return path_.value() + ": " + strerror(os_error_ != 0 ? os_error_ : EIO);
}

void FileReplacement::RemoveTemporary() {
  if (!temporary_.empty()) {
    unlink(temporary_.value().c_str());
    temporary_.clear();
  }
}

}  // namespace vireo
