#ifndef PLATFORM_BASE_FILES_FILE_UTIL_H_
#define PLATFORM_BASE_FILES_FILE_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"

// File-system operations on the calling thread; all of them block. Each
// returns false (or an empty path, or -1) on failure and never stops the
// process for a bad path.
namespace base {

bool PathExists(const FilePath& path);
bool DirectoryExists(const FilePath& path);
bool PathIsWritable(const FilePath& path);
// Does not follow the link itself.
bool IsLink(const FilePath& path);

// Creates `path` and any missing parents. True if it ends up a directory,
// also when it already was one. `error` may be null.
bool CreateDirectoryAndGetError(const FilePath& path, File::Error* error);
bool CreateDirectory(const FilePath& path);

// The canonical absolute form with links resolved; empty if `input` does not
// exist.
FilePath MakeAbsoluteFilePath(const FilePath& input);

// Reads the whole file. `contents` may be null to only check readability;
// on failure it holds what was read.
bool ReadFileToString(const FilePath& path, std::string* contents);
// As above, but fails (keeping the first `max_size` bytes) once the file is
// longer than `max_size`.
bool ReadFileToStringWithMaxSize(const FilePath& path,
                                 std::string* contents,
                                 size_t max_size);
bool ReadFileToString(const FilePath& path,
                      std::string* contents,
                      size_t max_size);
// Reads up to `max_size` bytes; returns how many, or -1.
int ReadFile(const FilePath& path, char* data, int max_size);

// Replaces the file's contents, creating it (mode 0666 less the umask).
bool WriteFile(const FilePath& path, std::string_view data);
// Adds to the end, creating the file if needed.
bool AppendToFile(const FilePath& path, std::string_view data);

// Deletes a file, link or empty directory. True if `path` is absent
// afterwards, including when it never existed.
bool DeleteFile(const FilePath& path);
// Deletes `path` and everything under it, never following links.
bool DeletePathRecursively(const FilePath& path);

// Copies a regular file's bytes and permission bits, replacing `to_path`.
bool CopyFile(const FilePath& from_path, const FilePath& to_path);
// Renames, falling back to copy-and-delete for a file on another device.
bool Move(const FilePath& from_path, const FilePath& to_path);

bool GetFileSize(const FilePath& path, int64_t* file_size);

// $TMPDIR, else /tmp.
bool GetTempDir(FilePath* path);
// A new, empty directory with a unique name starting with `prefix`.
bool CreateTemporaryDirInDir(const FilePath& base_dir,
                             std::string_view prefix,
                             FilePath* new_dir);
bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path);
// A new, empty file in `dir`.
bool CreateTemporaryFileInDir(const FilePath& dir, FilePath* temp_file);

bool GetCurrentDirectory(FilePath* path);
bool SetCurrentDirectory(const FilePath& path);

enum FilePermissionBits {
  FILE_PERMISSION_MASK = 0777,
  FILE_PERMISSION_USER_MASK = 0700,
  FILE_PERMISSION_READ_BY_USER = 0400,
  FILE_PERMISSION_WRITE_BY_USER = 0200,
  FILE_PERMISSION_EXECUTE_BY_USER = 0100,
  FILE_PERMISSION_GROUP_MASK = 0070,
  FILE_PERMISSION_READ_BY_GROUP = 0040,
  FILE_PERMISSION_WRITE_BY_GROUP = 0020,
  FILE_PERMISSION_EXECUTE_BY_GROUP = 0010,
  FILE_PERMISSION_OTHERS_MASK = 0007,
  FILE_PERMISSION_READ_BY_OTHERS = 0004,
  FILE_PERMISSION_WRITE_BY_OTHERS = 0002,
  FILE_PERMISSION_EXECUTE_BY_OTHERS = 0001,
};

// The permission bits (`FILE_PERMISSION_MASK` part) of the mode.
bool GetPosixFilePermissions(const FilePath& path, int* mode);
bool SetPosixFilePermissions(const FilePath& path, int mode);

}  // namespace base

#endif  // PLATFORM_BASE_FILES_FILE_UTIL_H_
