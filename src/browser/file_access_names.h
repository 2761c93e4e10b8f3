#ifndef SRC_BROWSER_FILE_ACCESS_NAMES_H_
#define SRC_BROWSER_FILE_ACCESS_NAMES_H_

#include <cstddef>
#include <string_view>

namespace vireo::file_access_names {

// The remembered directory of pickers a page gave no id.
inline constexpr char kDefaultPickerIdKey[] = "default-id";
static_assert(std::string_view(kDefaultPickerIdKey).size() == 10);

// A page's picker id is remembered under prefix, separator and the id, so
// that no id can take the default's key.
inline constexpr char kPickerIdPrefix[] = "picker-id";
static_assert(std::string_view(kPickerIdPrefix).size() == 9);
inline constexpr char kPickerIdSeparator[] = ":";
static_assert(std::string_view(kPickerIdSeparator).size() == 1);

// The members of a remembered directory, in the order they are set.
inline constexpr char kPathKey[] = "path";
inline constexpr char kPathKindKey[] = "kind";
inline constexpr char kDisplayNameKey[] = "display-name";
inline constexpr char kTimestampKey[] = "timestamp";

// The details of a file-access permission check or request.
inline constexpr char kDetailsFilePathKey[] = "filePath";
static_assert(std::string_view(kDetailsFilePathKey).size() == 8);
inline constexpr char kDetailsIsDirectoryKey[] = "isDirectory";
static_assert(std::string_view(kDetailsIsDirectoryKey).size() == 11);
inline constexpr char kDetailsAccessTypeKey[] = "fileAccessType";
static_assert(std::string_view(kDetailsAccessTypeKey).size() == 14);
inline constexpr char kWritableAccess[] = "writable";
static_assert(std::string_view(kWritableAccess).size() == 8);
inline constexpr char kReadableAccess[] = "readable";
static_assert(std::string_view(kReadableAccess).size() == 8);

// How many remembered directories an origin keeps: the newest.
inline constexpr size_t kLastPickedDirectoryLimit = 32;

}  // namespace vireo::file_access_names

#endif  // SRC_BROWSER_FILE_ACCESS_NAMES_H_
