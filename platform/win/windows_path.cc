/*
 * Turns Windows path text into host paths and asks the host's file system about them. The
 * existence checks go through HostPathFor, which tests the drive prefix, finds the drive's folder
 * in the environment and resolves the remaining names as text before the disk is touched. DirName
 * and NormalizePathSeparators work on text alone. Nothing is cached, so a changed drive mapping
 * counts from the next call.
 */
#include "platform/win/windows_path.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

#include "platform/base/strings/string_split.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace win {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsDriveLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t UpperCase(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Separators are not listed because HostPathFor has already split on them. The colon is, so
// "C:\\a:b" has no host path.
bool IsForbiddenInName(char16_t c) {
  return c < 0x20 ||
         std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
}

// The folder that drive `letter` stands for, without a trailing '/'.
std::optional<std::string> DriveFolder(char16_t letter) {
  const char* map = getenv(kDriveMapVariable);
  if (!map) {
    return std::nullopt;
  }
  for (const std::string& entry : base::SplitString(
           map, ";", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Skips an entry without an absolute folder, such as "C=data". Drive letters match in either
    // case, and the first match wins.
    if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/' ||
        UpperCase(static_cast<char16_t>(entry[0])) != UpperCase(letter)) {
      continue;
    }
    std::string folder = entry.substr(2);
    // Stops at one character to keep the host's root: "/data//" becomes "/data", but "/" stays.
    while (folder.size() > 1 && folder.back() == '/') {
      folder.pop_back();
    }
    return folder;
  }
  return std::nullopt;
}

}  // namespace

base::FilePath NormalizePathSeparators(const base::FilePath& path) {
  std::string value = path.value();
  for (char& c : value) {
    if (c == '/') {
      c = '\\';
    }
  }
  return base::FilePath(value);
}

base::FilePath DirName(const base::FilePath& path) {
  const std::string value = NormalizePathSeparators(path).value();
  // A drive's letter and colon stay in front of whatever is left.
  const size_t root =
      value.size() >= 2 && value[1] == ':' &&
              IsDriveLetter(static_cast<unsigned char>(value[0]))
          ? 2
          : 0;
  size_t end = value.size();
  // Leaves the separator right after the root, so "C:\\" is not cut down to "C:".
  while (end > root + 1 && value[end - 1] == '\\') {
    --end;
  }
  const size_t last = value.substr(0, end).rfind('\\');
  if (last == std::string::npos || last < root) {
    return base::FilePath(root ? value.substr(0, root) : ".");
  }
  if (last == root) {
    return base::FilePath(value.substr(0, root + 1));
  }
  size_t cut = last;
  // Drops a whole run of separators before the last name: "C:\\a\\\\b" gives "C:\\a".
  while (cut > root + 1 && value[cut - 1] == '\\') {
    --cut;
  }
  return base::FilePath(value.substr(0, cut));
}

std::optional<std::string> HostPathFor(std::u16string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' ||
      !IsSeparator(path[2])) {
    return std::nullopt;
  }
  std::optional<std::string> folder = DriveFolder(path[0]);
  if (!folder) {
    return std::nullopt;
  }
  std::vector<std::u16string_view> names;
  size_t start = 3;
  // At start == path.size() this yields one empty name, which is skipped; "C:\\" thus maps to the
  // drive's folder itself.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) {
      ++end;
    }
    std::u16string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == u".") {
      continue;
    }
    if (name == u"..") {
      if (!names.empty()) {
        names.pop_back();
      }
      continue;
    }
    // A refused name fails the whole path, even when a later ".." would have removed it.
    for (char16_t c : name) {
      if (IsForbiddenInName(c)) {
        return std::nullopt;
      }
    }
    names.push_back(name);
  }
  std::string host = *folder;
  for (std::u16string_view name : names) {
    // A drive mapped to "/" already ends in a separator; this avoids "//name".
    if (host.back() != '/') {
      host += '/';
    }
    host += base::UTF16ToUTF8(name);
  }
  return host;
}

std::optional<std::string> HostPathFor(const base::FilePath& path) {
  return HostPathFor(path.AsUTF16Unsafe());
}

// stat follows symbolic links, so a link to a folder counts; any stat failure reads as absent.
bool DirectoryExists(const base::FilePath& path) {
  std::optional<std::string> host = HostPathFor(path);
  struct stat info;
  return host && stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(std::u16string_view path) {
  std::optional<std::string> host = HostPathFor(path);
  struct stat info;
  return host && stat(host->c_str(), &info) == 0;
}

}  // namespace win
