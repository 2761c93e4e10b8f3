#ifndef PLATFORM_WIN_WINDOWS_PATH_H_
#define PLATFORM_WIN_WINDOWS_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"

// Windows path rules for the shell's stand-ins. Paths that scripts hand to
// the shell are Windows paths ("C:\\folder\\file.txt", either separator);
// the files behind them are real files of this machine, found through a
// mapping of drive letters to folders that the environment variable
// `kDriveMapVariable` gives as "C=/some/folder;D=/another". A drive that is
// not mapped has nothing on it.

namespace win {

inline constexpr char kDriveMapVariable[] = "VIREO_WINDOWS_DRIVES";

// Both separators become the preferred one, '\\'.
base::FilePath NormalizePathSeparators(const base::FilePath& path);

// The folder part of `path` by Windows rules, trailing separators ignored:
// "C:\\a\\b" -> "C:\\a", "C:\\a" -> "C:\\", "C:\\" -> "C:\\", "a" -> ".",
// "" -> ".". The separators of the result are '\\'.
base::FilePath DirName(const base::FilePath& path);

// The file of this machine behind the fully qualified Windows path `path`
// ("X:" then a separator). "." and ".." are resolved by name, never above
// the drive's root. None for a path that is not fully qualified, a drive
// that is not mapped, or a name with a character Windows refuses in names
// (<>:"|?* and control characters).
std::optional<std::string> HostPathFor(std::u16string_view path);
std::optional<std::string> HostPathFor(const base::FilePath& path);

// Whether the Windows path names an existing folder or file.
bool DirectoryExists(const base::FilePath& path);
bool PathExists(std::u16string_view path);

}  // namespace win

#endif  // PLATFORM_WIN_WINDOWS_PATH_H_
