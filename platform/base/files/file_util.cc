/*
 * Carries out whole-file and directory operations on paths through POSIX calls, reporting success
 * as a bool in most cases and returning data through out-parameters. Reading and writing by path
 * share OpenRetrying(), ReadFd() and WriteAll(), which repeat calls interrupted by a signal and
 * carry on after partial transfers. Larger operations build on smaller ones: Move() falls back to
 * copying and deleting, and the temporary names come from MakeTemplate(). Descriptors opened here
 * are closed before the function returns, so callers receive paths, not open files.
 */
#include "platform/base/files/file_util.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace base {

namespace {

// O_CLOEXEC keeps the descriptor from passing to programs this process starts. `mode` matters when
// `flags` has O_CREAT.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view data) {
  size_t written = 0;
  while (written < data.size()) {
    ssize_t result = write(fd, data.data() + written, data.size() - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      return false;
    }
    written += static_cast<size_t>(result);
  }
  return true;
}

bool WriteToFile(const FilePath& path, std::string_view data, int flags) {
  int fd = OpenRetrying(path.value().c_str(), O_WRONLY | O_CREAT | flags, 0666);
  if (fd < 0) {
    return false;
  }
  bool ok = WriteAll(fd, data);
  // close() stands first so that it runs even after a failed write. Its result counts because some
  // file systems report a write error only at that point.
  return close(fd) == 0 && ok;
}

// Reads until end of file or until more than `max_size` bytes are seen.
// Reads straight into the result, sized from the file when it has a size,
// so a large file is neither copied nor grown piece by piece.
bool ReadFd(int fd, std::string* contents, size_t max_size) {
  std::string buffer;
  struct stat info;
  size_t expected = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    expected = std::min(static_cast<size_t>(info.st_size), max_size);
  }
  // One byte past the limit tells a file over it; one past the expected size
  // sees the end (or growth) in one call.
  const size_t limit =
      max_size == std::numeric_limits<size_t>::max() ? max_size : max_size + 1;
  // With a `max_size` of 10, limit and capacity are both 11: a 10-byte file ends with `used` at 10
  // and succeeds, while a longer one reaches 11 and fails. Files that report size 0 though they
  // have contents, as many in /proc do, start from the 16384 floor.
  size_t capacity = std::min(std::max<size_t>(expected + 1, 16384), limit);
  size_t used = 0;
  bool ok = true;
  while (used <= max_size) {
    if (used == capacity) {
      // Comparing with half the limit keeps the doubling from overflowing or passing the limit.
      // Growing before each read also leaves room for at least one byte, so a 0 from read() means
      // end of file and not a full buffer.
      capacity = capacity > limit / 2 ? limit : capacity * 2;
    }
    buffer.resize(capacity);
    ssize_t result = read(fd, buffer.data() + used, capacity - used);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      ok = false;
      break;
    }
    if (result == 0) {
      break;
    }
    used += static_cast<size_t>(result);
  }
  // A file over the limit gives false, yet the caller still gets its first `max_size` bytes.
  if (used > max_size) {
    used = max_size;
    ok = false;
  }
  buffer.resize(used);
  if (contents) {
    *contents = std::move(buffer);
  }
  return ok;
}

// mkdtemp() and mkostemp() require the name to end in six X's and overwrite them in the string
// itself, so callers read the final name from that same string.
std::string MakeTemplate(const FilePath& dir, std::string_view prefix) {
  std::string name(prefix);
  name.append("XXXXXX");
  return dir.Append(name).value();
}

}  // namespace

bool PathExists(const FilePath& path) {
  return !path.empty() && access(path.value().c_str(), F_OK) == 0;
}

bool DirectoryExists(const FilePath& path) {
  struct stat info;
  return !path.empty() && stat(path.value().c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

bool PathIsWritable(const FilePath& path) {
  return !path.empty() && access(path.value().c_str(), W_OK) == 0;
}

bool IsLink(const FilePath& path) {
  struct stat info;
  return !path.empty() && lstat(path.value().c_str(), &info) == 0 &&
         S_ISLNK(info.st_mode);
}

bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error) {
  if (path.empty()) {
    if (error) {
      *error = File::FILE_ERROR_NOT_FOUND;
    }
    return false;
  }
  // Walk up to the first existing ancestor, then create downwards.
  std::vector<FilePath> missing;
  // Collects the deepest path first: for "a/b/c" with just "a" present, `missing` is {"a/b/c",
  // "a/b"}, which the next loop walks backwards. A directory that already exists leaves it empty,
  // and the call succeeds.
  for (FilePath current = path.StripTrailingSeparators();
       !DirectoryExists(current); current = current.DirName()) {
    missing.push_back(current);
    // DirName() returns "/" and "." unchanged, so without this the walk would not end when such a
    // path is not found.
    if (current.DirName() == current) {
      break;
    }
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->value().c_str(), 0700) == 0) {
      continue;
    }
    // Saved at once, because the check below may overwrite errno.
    int saved_errno = errno;
    // Another process may have made it meanwhile.
    if (DirectoryExists(*it)) {
      continue;
    }
    // With a file at "a" and "a/b" asked for, mkdir fails with EEXIST on "a", which is not the
    // last entry, so the error is FILE_ERROR_NOT_A_DIRECTORY. A file at "a/b" itself fails on the
    // last entry, rend() - 1, and gives FILE_ERROR_EXISTS.
    if (error) {
      // A file where a parent directory should be.
      bool blocked_parent = saved_errno == EEXIST && it != missing.rend() - 1;
      *error = blocked_parent ? File::FILE_ERROR_NOT_A_DIRECTORY
                              : File::OSErrorToFileError(saved_errno);
    }
    return false;
  }
  if (error) {
    *error = File::FILE_OK;
  }
  return true;
}

bool CreateDirectory(const FilePath& path) {
  return CreateDirectoryAndGetError(path, nullptr);
}

// realpath() resolves links, "." and "..", and needs the path to exist; when it fails, the result
// is empty.
FilePath MakeAbsoluteFilePath(const FilePath& input) {
  if (input.empty()) {
    return FilePath();
  }
  char buffer[PATH_MAX];
  if (!realpath(input.value().c_str(), buffer)) {
    return FilePath();
  }
  return FilePath(buffer);
}

bool ReadFileToString(const FilePath& path, std::string* contents) {
  // npos is the largest size_t, which ReadFd() treats apart so that adding one does not wrap to 0.
  return ReadFileToStringWithMaxSize(path, contents, std::string::npos);
}

bool ReadFileToStringWithMaxSize(const FilePath& path,
                                 std::string* contents,
                                 size_t max_size) {
  // Cleared before anything can fail, so a file that does not open leaves no old text behind. With
  // a null `contents` the call still tells whether the file can be read within the limit.
  if (contents) {
    contents->clear();
  }
  if (path.empty()) {
    return false;
  }
  int fd = OpenRetrying(path.value().c_str(), O_RDONLY);
  if (fd < 0) {
    return false;
  }
  bool ok = ReadFd(fd, contents, max_size);
  close(fd);
  return ok;
}

bool ReadFileToString(const FilePath& path,
                      std::string* contents,
                      size_t max_size) {
  return ReadFileToStringWithMaxSize(path, contents, max_size);
}

// Stops at `max_size` bytes, giving no sign that more follow and adding no terminating zero. File
// refuses a path with a ".." component, so that gives -1 too.
int ReadFile(const FilePath& path, char* data, int max_size) {
  if (max_size < 0) {
    return -1;
  }
  File file(path, File::FLAG_OPEN | File::FLAG_READ);
  if (!file.IsValid()) {
    return -1;
  }
  return file.ReadAtCurrentPos(data, max_size);
}

bool WriteFile(const FilePath& path, std::string_view data) {
  return WriteToFile(path, data, O_TRUNC);
}

bool AppendToFile(const FilePath& path, std::string_view data) {
  return WriteToFile(path, data, O_APPEND);
}

// lstat() does not follow links, so a link is removed and its target stays. A path that is already
// missing counts as deleted, and a directory goes only when it is empty.
bool DeleteFile(const FilePath& path) {
  struct stat info;
  if (lstat(path.value().c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  if (S_ISDIR(info.st_mode)) {
    return rmdir(path.value().c_str()) == 0;
  }
  return unlink(path.value().c_str()) == 0;
}

bool DeletePathRecursively(const FilePath& path) {
  struct stat info;
  if (lstat(path.value().c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  // A link to a directory lands here as well, because lstat() describes the link; the tree it
  // points to is not entered.
  if (!S_ISDIR(info.st_mode)) {
    return unlink(path.value().c_str()) == 0;
  }
  DIR* dir = opendir(path.value().c_str());
  if (!dir) {
    return false;
  }
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") {
      continue;
    }
    // The call stands before `&& ok` so that the remaining entries are still deleted after one has
    // failed.
    ok = DeletePathRecursively(path.Append(name)) && ok;
  }
  closedir(dir);
  return rmdir(path.value().c_str()) == 0 && ok;
}

bool CopyFile(const FilePath& from_path, const FilePath& to_path) {
  int from = OpenRetrying(from_path.value().c_str(), O_RDONLY);
  if (from < 0) {
    return false;
  }
  struct stat info;
  // Has to come before the destination is opened, since O_TRUNC would already have emptied it when
  // the source turns out not to be a regular file.
  if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(from);
    return false;
  }
  int to = OpenRetrying(to_path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                        info.st_mode & 0777);
  if (to < 0) {
    close(from);
    return false;
  }
  bool ok = true;
  char chunk[16384];
  while (ok) {
    ssize_t result = read(from, chunk, sizeof(chunk));
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      ok = result == 0;
      break;
    }
    ok = WriteAll(to, std::string_view(chunk, static_cast<size_t>(result)));
  }
  close(from);
  return close(to) == 0 && ok;
}

bool Move(const FilePath& from_path, const FilePath& to_path) {
  if (rename(from_path.value().c_str(), to_path.value().c_str()) == 0) {
    return true;
  }
  // EXDEV means the two paths are on different file systems, where rename() cannot work. The copy
  // handles files, not directories. errno is tested first, before DirectoryExists() can change it.
  if (errno != EXDEV || DirectoryExists(from_path)) {
    return false;
  }
  // The source is deleted only after a complete copy, so a failed copy leaves it in place.
  return CopyFile(from_path, to_path) && DeleteFile(from_path);
}

bool GetFileSize(const FilePath& path, int64_t* file_size) {
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0) {
    return false;
  }
  *file_size = info.st_size;
  return true;
}

bool GetTempDir(FilePath* path) {
  const char* tmp = getenv("TMPDIR");
  *path = FilePath(tmp && *tmp ? tmp : "/tmp");
  return true;
}

bool CreateTemporaryDirInDir(const FilePath& base_dir,
                             std::string_view prefix,
                             FilePath* new_dir) {
  std::string name = MakeTemplate(base_dir, prefix);
  if (!mkdtemp(name.data())) {
    return false;
  }
  *new_dir = FilePath(name);
  return true;
}

bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path) {
  FilePath temp_dir;
  if (!GetTempDir(&temp_dir)) {
    return false;
  }
  return CreateTemporaryDirInDir(temp_dir, prefix.empty() ? "vireo." : prefix,
                                 new_temp_path);
}

bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file) {
  std::string name = MakeTemplate(dir, ".vireo.");
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // Only the descriptor goes; the empty file stays on disk and keeps the name taken for the
  // caller.
  close(fd);
  *temp_file = FilePath(name);
  return true;
}

bool GetCurrentDirectory(FilePath* path) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof(buffer))) {
    return false;
  }
  *path = FilePath(buffer);
  return true;
}

// The working directory belongs to the whole process, so relative paths in other threads resolve
// differently afterwards.
bool SetCurrentDirectory(const FilePath& path) {
  return chdir(path.value().c_str()) == 0;
}

bool GetPosixFilePermissions(const FilePath& path, int* mode) {
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0) {
    return false;
  }
  *mode = static_cast<int>(info.st_mode) & FILE_PERMISSION_MASK;
  return true;
}

bool SetPosixFilePermissions(const FilePath& path, int mode) {
  if (mode & ~FILE_PERMISSION_MASK) {
    return false;
  }
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0) {
    return false;
  }
  // chmod() replaces the mode bits together, so those outside the mask are carried over from the
  // file's present mode.
  mode_t updated = (info.st_mode & ~static_cast<mode_t>(FILE_PERMISSION_MASK)) |
                   static_cast<mode_t>(mode);
  return chmod(path.value().c_str(), updated) == 0;
}

}  // namespace base
