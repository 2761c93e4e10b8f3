#ifndef SRC_CONTENTS_FILE_DRAG_NAMES_H_
#define SRC_CONTENTS_FILE_DRAG_NAMES_H_

#include <string_view>

namespace vireo::file_drag_names {

// The contents' method that drags files out of its window, its option
// keys and its errors.
inline constexpr char kStartDragMethod[] = "startDrag";
static_assert(std::string_view(kStartDragMethod).size() == 9);
inline constexpr char kFilesKey[] = "files";
static_assert(std::string_view(kFilesKey).size() == 5);
inline constexpr char kFileKey[] = "file";
inline constexpr char kIconKey[] = "icon";
inline constexpr char kMissingIconMessage[] = "Must specify an icon to drag";
static_assert(std::string_view(kMissingIconMessage).size() == 28);
inline constexpr char kNoFilesMessage[] =
    "Must specify at least one file for the drag.";
static_assert(std::string_view(kNoFilesMessage).size() == 44);

}  // namespace vireo::file_drag_names

#endif  // SRC_CONTENTS_FILE_DRAG_NAMES_H_
